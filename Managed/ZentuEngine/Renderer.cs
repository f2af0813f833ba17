using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public class Renderer : Component
    {
        public extern bool enabled { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool castShadows { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool receiveShadows { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int lightmapIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isVisible { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool useLightProbes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public Vector4 lightmapTilingOffset { get { Vector4 value; INTERNAL_get_lightmapTilingOffset(out value); return value; } set { INTERNAL_set_lightmapTilingOffset(ref value); } }
        public Bounds bounds { get { Bounds value; INTERNAL_get_bounds(out value); return value; } }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_lightmapTilingOffset(out Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_lightmapTilingOffset(ref Vector4 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_bounds(out Bounds value);
    }
}
