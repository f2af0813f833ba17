using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public class Joint : Component
    {
        public extern Rigidbody connectedBody { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 axis { get { Vector3 v; INTERNAL_get_axis(out v); return v; } set { INTERNAL_set_axis(ref value); } }
        public Vector3 anchor { get { Vector3 v; INTERNAL_get_anchor(out v); return v; } set { INTERNAL_set_anchor(ref value); } }
        public extern float breakForce { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float breakTorque { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_axis(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_axis(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_anchor(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_anchor(ref Vector3 value);
    }
}
