using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // The native hit's layout, the collider as its script object.
    [StructLayout(LayoutKind.Sequential)]
    public struct RaycastHit
    {
        Vector3 m_Point;
        Vector3 m_Normal;
        uint m_FaceID;
        float m_Distance;
        Vector2 m_UV;
        Collider m_Collider;

        public Vector3 point { get { return m_Point; } set { m_Point = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        public Vector3 barycentricCoordinate
        {
            get { return new Vector3(1.0f - (m_UV.y + m_UV.x), m_UV.x, m_UV.y); }
            set { m_UV = new Vector2(value.y, value.z); }
        }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        public int triangleIndex { get { return (int)m_FaceID; } }
        public Vector2 textureCoord { get { Vector2 uv; INTERNAL_CALL_CalculateRaycastTexCoord(m_Collider, ref m_UV, ref m_Point, m_FaceID, 0, out uv); return uv; } }
        public Vector2 textureCoord2 { get { Vector2 uv; INTERNAL_CALL_CalculateRaycastTexCoord(m_Collider, ref m_UV, ref m_Point, m_FaceID, 1, out uv); return uv; } }
        public Collider collider { get { return m_Collider; } }
        public Rigidbody rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }
        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                if (m_Collider != null)
                    return m_Collider.transform;
                return null;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_CalculateRaycastTexCoord(Collider collider, ref Vector2 uv, ref Vector3 point, uint face, int textureChannel, out Vector2 value);
    }
}
