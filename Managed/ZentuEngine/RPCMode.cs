namespace ZentuEngine
{
    // Who receives an RPC: the server, the others, everyone (the caller first), and
    // the buffered forms late joiners receive too.
    public enum RPCMode
    {
        Server = 0,
        Others = 1,
        OthersBuffered = 5,
        All = 2,
        AllBuffered = 6
    }
}
