namespace ZentuEngine
{
    // How a network view sends its observed component's state.
    public enum NetworkStateSynchronization
    {
        Off = 0,
        ReliableDeltaCompressed = 1,
        Unreliable = 2
    }
}
