namespace ZentuEngine
{
    // How much the networking code writes to the log.
    public enum NetworkLogLevel
    {
        Off = 0,
        Informational = 1,
        Full = 3
    }
}
