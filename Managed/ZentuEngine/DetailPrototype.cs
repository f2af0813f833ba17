using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // A kind of grass or detail mesh for a terrain.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class DetailPrototype
    {
        internal GameObject m_Prototype;
        internal Texture2D m_PrototypeTexture;
        internal Color m_HealthyColor = new Color(67 / 255F, 249 / 255F, 42 / 255F, 1);
        internal Color m_DryColor = new Color(205 / 255F, 188 / 255F, 26 / 255F, 1);
        internal float m_MinWidth = 1;
        internal float m_MaxWidth = 2;
        internal float m_MinHeight = 1;
        internal float m_MaxHeight = 2;
        internal float m_NoiseSpread = 10;
        internal float m_BendFactor = 1;
        internal int m_RenderMode = 2;
        internal int m_UsePrototypeMesh;

        public GameObject prototype { get { return m_Prototype; } set { m_Prototype = value; } }
        public Texture2D prototypeTexture { get { return m_PrototypeTexture; } set { m_PrototypeTexture = value; } }
        public Color healthyColor { get { return m_HealthyColor; } set { m_HealthyColor = value; } }
        public Color dryColor { get { return m_DryColor; } set { m_DryColor = value; } }
        public float minWidth { get { return m_MinWidth; } set { m_MinWidth = value; } }
        public float maxWidth { get { return m_MaxWidth; } set { m_MaxWidth = value; } }
        public float minHeight { get { return m_MinHeight; } set { m_MinHeight = value; } }
        public float maxHeight { get { return m_MaxHeight; } set { m_MaxHeight = value; } }
        public float noiseSpread { get { return m_NoiseSpread; } set { m_NoiseSpread = value; } }
        public float bendFactor { get { return m_BendFactor; } set { m_BendFactor = value; } }
        public DetailRenderMode renderMode { get { return (DetailRenderMode)m_RenderMode; } set { m_RenderMode = (int)value; } }
        public bool usePrototypeMesh { get { return m_UsePrototypeMesh != 0; } set { m_UsePrototypeMesh = value ? 1 : 0; } }
    }
}
