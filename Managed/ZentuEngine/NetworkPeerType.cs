namespace ZentuEngine
{
    // What this peer is in a networked game.
    public enum NetworkPeerType
    {
        Disconnected = 0,
        Server = 1,
        Client = 2,
        Connecting = 3
    }
}
