namespace ZentuEngine
{
    // On a camera: the camera draws lens flares.
    public sealed class FlareLayer : Behaviour
    {
    }
}
