using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Ages, colours, moves and grows the particles of the emitter beside it.
    public sealed class ParticleAnimator : Component
    {
        public extern bool doesAnimateColor { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 worldRotationAxis { get { Vector3 v; INTERNAL_get_worldRotationAxis(out v); return v; } set { INTERNAL_set_worldRotationAxis(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_worldRotationAxis(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_worldRotationAxis(ref Vector3 value);
        public Vector3 localRotationAxis { get { Vector3 v; INTERNAL_get_localRotationAxis(out v); return v; } set { INTERNAL_set_localRotationAxis(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_localRotationAxis(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_localRotationAxis(ref Vector3 value);
        public extern float sizeGrow { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 rndForce { get { Vector3 v; INTERNAL_get_rndForce(out v); return v; } set { INTERNAL_set_rndForce(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_rndForce(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_rndForce(ref Vector3 value);
        public Vector3 force { get { Vector3 v; INTERNAL_get_force(out v); return v; } set { INTERNAL_set_force(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_force(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_force(ref Vector3 value);
        public extern float damping { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool autodestruct { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern Color[] colorAnimation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
