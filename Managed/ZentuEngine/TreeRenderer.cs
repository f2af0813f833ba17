using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // The native tree renderer of one terrain: mesh trees near, billboards far.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class TreeRenderer
    {
        internal IntPtr m_Ptr;

        public TreeRenderer(TerrainData data, Vector3 position, int lightmapIndex)
        {
            INTERNAL_CALL_TreeRenderer(this, data, ref position, lightmapIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_TreeRenderer(TreeRenderer self, TerrainData data, ref Vector3 position, int lightmapIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Render(Camera camera, Light[] lights, float meshTreeDistance, float treeDistance, float crossFadeLength, int maxMeshTrees, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RenderShadowCasters(Light light, Camera camera, float shadowDistance, int maxCasters, int layer);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ReloadTrees();
        public void RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            INTERNAL_CALL_RemoveTrees(this, ref position, radius, prototypeIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_RemoveTrees(TreeRenderer self, ref Vector2 position, float radius, int prototypeIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void InjectTree(ref TreeInstance newTree);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void InvalidateImposters();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Cleanup();
        public extern int lightmapIndex { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
