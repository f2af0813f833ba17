namespace ZentuEngine
{
    // Bounces the particles of the legacy emitter beside it off the physics world.
    public class WorldParticleCollider : Component
    {
    }
}
