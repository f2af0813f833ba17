namespace ZentuEngine
{
    // dot(normal, p) + distance = 0; p is in front when the sum is positive.
    public struct Plane
    {
        Vector3 m_Normal;
        float m_Distance;

        public Plane(Vector3 inNormal, float d) { m_Normal = inNormal.normalized; m_Distance = d; }
        public Plane(Vector3 inNormal, Vector3 inPoint) { m_Normal = inNormal.normalized; m_Distance = -Vector3.Dot(m_Normal, inPoint); }
        public Plane(Vector3 a, Vector3 b, Vector3 c)
        {
            m_Normal = Vector3.Cross(b - a, c - a).normalized;
            m_Distance = -Vector3.Dot(m_Normal, a);
        }
        public void SetNormalAndPosition(Vector3 inNormal, Vector3 inPoint) { this = new Plane(inNormal, inPoint); }
        public void Set3Points(Vector3 a, Vector3 b, Vector3 c) { this = new Plane(a, b, c); }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public float GetDistanceToPoint(Vector3 p) { return Vector3.Dot(m_Normal, p) + m_Distance; }
        public bool GetSide(Vector3 inPt) { return GetDistanceToPoint(inPt) > 0.0f; }
        public bool SameSide(Vector3 inPt0, Vector3 inPt1)
        {
            float d0 = GetDistanceToPoint(inPt0), d1 = GetDistanceToPoint(inPt1);
            return (d0 > 0.0f && d1 > 0.0f) || (d0 <= 0.0f && d1 <= 0.0f);
        }
        // enter: the distance along the ray to the plane, negative when the plane lies
        // behind the origin (then false); 0 and false for a ray parallel to the plane.
        public bool Raycast(Ray ray, out float enter)
        {
            float facing = Vector3.Dot(ray.direction, m_Normal);
            if (Mathf.Approximately(facing, 0.0f))
            {
                enter = 0.0f;
                return false;
            }
            enter = -GetDistanceToPoint(ray.origin) / facing;
            return enter > 0.0f;
        }
    }
}
