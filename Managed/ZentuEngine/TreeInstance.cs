using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // One tree painted on a terrain: position 0..1 of the terrain size on each axis.
    [StructLayout(LayoutKind.Sequential)]
    public struct TreeInstance
    {
        public Vector3 position;
        public float widthScale;
        public float heightScale;
        public Color32 color;
        public Color32 lightmapColor;
        public int prototypeIndex;
        internal float temporaryDistance;
    }
}
