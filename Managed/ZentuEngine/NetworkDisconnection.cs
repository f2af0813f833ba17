namespace ZentuEngine
{
    // Why OnDisconnectedFromServer was sent.
    public enum NetworkDisconnection
    {
        LostConnection = 20,
        Disconnected = 19
    }
}
