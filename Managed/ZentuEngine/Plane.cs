namespace ZentuEngine
{
    // dot(normal, p) + distance = 0; p is in front when the sum is positive.
    public struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;

        public Plane(Vector3 inNormal, float d) { m_Normal = inNormal.normalized; m_Distance = d; }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public float GetDistanceToPoint(Vector3 p) { return Vector3.Dot(m_Normal, p) + m_Distance; }
    }
}
