namespace ZentuEngine
{
    // How clips, states and curves go on past their end.
    public enum WrapMode
    {
        Once = 1,
        Loop = 2,
        PingPong = 4,
        Default = 0,
        ClampForever = 8,
        Clamp = 1
    }
}
