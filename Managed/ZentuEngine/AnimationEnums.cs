namespace ZentuEngine
{
    public enum PlayMode
    {
        StopSameLayer = 0,
        StopAll = 4
    }

    public enum QueueMode
    {
        CompleteOthers = 0,
        PlayNow = 2
    }

    public enum AnimationBlendMode
    {
        Blend = 0,
        Additive = 1
    }

    public enum AnimationCullingType
    {
        AlwaysAnimate = 0,
        BasedOnRenderers = 1,
        BasedOnClipBounds = 2,
        BasedOnUserBounds = 3
    }
}
