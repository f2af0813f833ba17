namespace ZentuEngine
{
    // A lens flare asset, set on lights and lens flares.
    public sealed class Flare : Object
    {
    }
}
