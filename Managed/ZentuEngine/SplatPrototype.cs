using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // A texture layer of a terrain with its tiling.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class SplatPrototype
    {
        internal Texture2D m_Texture;
        internal Vector2 m_TileSize = new Vector2(15, 15);
        internal Vector2 m_TileOffset = new Vector2(0, 0);

        public Texture2D texture { get { return m_Texture; } set { m_Texture = value; } }
        public Vector2 tileSize { get { return m_TileSize; } set { m_TileSize = value; } }
        public Vector2 tileOffset { get { return m_TileOffset; } set { m_TileOffset = value; } }
    }
}
