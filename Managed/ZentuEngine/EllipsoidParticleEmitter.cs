namespace ZentuEngine
{
    // A legacy emitter that starts its particles inside an ellipsoid shell around its Transform.
    public class EllipsoidParticleEmitter : ParticleEmitter
    {
    }
}
