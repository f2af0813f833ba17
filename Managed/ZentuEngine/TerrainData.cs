using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A terrain's data: heights, splat maps, grass and detail layers, trees.
    public sealed class TerrainData : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public extern TerrainData();

        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasUser(GameObject user);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void AddUser(GameObject user);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveUser(GameObject user);

        public extern int heightmapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int heightmapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int heightmapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 heightmapScale { get { Vector3 value; INTERNAL_get_heightmapScale(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_heightmapScale(out Vector3 value);
        public Vector3 size
        {
            get { Vector3 value; INTERNAL_get_size(out value); return value; }
            set { INTERNAL_set_size(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_size(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_size(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetHeight(int x, int y);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetInterpolatedHeight(float x, float y);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float[,] GetHeights(int xBase, int yBase, int width, int height);
        public void SetHeights(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new System.NullReferenceException();
            Internal_SetHeights(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetHeights(int xBase, int yBase, int width, int height, float[,] heights);
        public void SetHeightsDelayLOD(int xBase, int yBase, float[,] heights)
        {
            if (heights == null)
                throw new System.NullReferenceException();
            Internal_SetHeightsDelayLOD(xBase, yBase, heights.GetLength(1), heights.GetLength(0), heights);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetHeightsDelayLOD(int xBase, int yBase, int width, int height, float[,] heights);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern int[] ComputeDelayedLod();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetSteepness(float x, float y);
        public Vector3 GetInterpolatedNormal(float x, float y) { Vector3 value; INTERNAL_CALL_GetInterpolatedNormal(this, x, y, out value); return value; }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_GetInterpolatedNormal(TerrainData self, float x, float y, out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern int GetAdjustedSize(int size);

        public extern float wavingGrassStrength { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float wavingGrassAmount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float wavingGrassSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color wavingGrassTint
        {
            get { Color value; INTERNAL_get_wavingGrassTint(out value); return value; }
            set { INTERNAL_set_wavingGrassTint(ref value); }
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_wavingGrassTint(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_wavingGrassTint(ref Color value);
        public extern int detailWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int detailHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int detailResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        internal extern int detailResolutionPerPatch { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetDetailResolution(int detailResolution, int resolutionPerPatch);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void ResetDirtyDetails();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RefreshPrototypes();
        public extern DetailPrototype[] detailPrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int[] GetSupportedLayers(int xBase, int yBase, int totalWidth, int totalHeight);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int[,] GetDetailLayer(int xBase, int yBase, int width, int height, int layer);
        public void SetDetailLayer(int xBase, int yBase, int layer, int[,] details)
        {
            if (details == null)
                throw new System.NullReferenceException();
            Internal_SetDetailLayer(xBase, yBase, details.GetLength(1), details.GetLength(0), layer, details);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetDetailLayer(int xBase, int yBase, int totalWidth, int totalHeight, int detailIndex, int[,] data);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void RemoveDetailPrototype(int index);

        public extern int alphamapLayers { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float[,,] GetAlphamaps(int x, int y, int width, int height);
        public void SetAlphamaps(int x, int y, float[,,] map)
        {
            if (map == null)
                throw new System.NullReferenceException();
            Internal_SetAlphamaps(x, y, map.GetLength(1), map.GetLength(0), map);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_SetAlphamaps(int x, int y, int width, int height, float[,,] map);
        public extern int alphamapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int alphamapWidth { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int alphamapHeight { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern int baseMapResolution { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern bool RecalculateBasemapIfDirty();
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void SetBasemapDirty(bool dirty);
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern Texture2D GetAlphamapTexture(int index);
        internal extern int alphamapTextureCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern SplatPrototype[] splatPrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern TreeInstance[] treeInstances { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern TreePrototype[] treePrototypes { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] internal extern void RemoveTreePrototype(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RecalculateTreePositions();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasTreeInstances();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void AddTree(ref TreeInstance tree);
        public int RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            return INTERNAL_CALL_RemoveTrees(this, ref position, radius, prototypeIndex);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_RemoveTrees(TerrainData self, ref Vector2 position, float radius, int prototypeIndex);
    }
}
