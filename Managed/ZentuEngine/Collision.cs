using System.Collections;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // What a script's OnCollision* handler receives: the other side, as seen from the receiver.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision
    {
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;

        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }
        public Rigidbody rigidbody { get { return m_Rigidbody; } }
        public Collider collider { get { return m_Collider; } }
        public Transform transform { get { return m_Rigidbody != null ? m_Rigidbody.transform : (m_Collider != null ? m_Collider.transform : null); } }
        public GameObject gameObject { get { return m_Rigidbody != null ? m_Rigidbody.gameObject : (m_Collider != null ? m_Collider.gameObject : null); } }
        public ContactPoint[] contacts { get { return m_Contacts; } }

        public virtual IEnumerator GetEnumerator() { return m_Contacts.GetEnumerator(); }
    }
}
