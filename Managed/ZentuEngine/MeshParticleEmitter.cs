namespace ZentuEngine
{
    // A legacy emitter that starts its particles on the vertices or triangles of a mesh.
    public class MeshParticleEmitter : ParticleEmitter
    {
    }
}
