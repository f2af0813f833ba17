namespace ZentuEngine
{
    // One row of the lightmap table: the far (full) map and the near (indirect) map.
    public sealed class LightmapData
    {
        internal Texture2D m_Far;
        internal Texture2D m_Near;

        public Texture2D lightmapFar { get { return m_Far; } set { m_Far = value; } }
        public Texture2D lightmapNear { get { return m_Near; } set { m_Near = value; } }
    }
}
