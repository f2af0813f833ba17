using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The name of a network view on every peer (level prefix, number, kind).
    public struct NetworkViewID
    {
        int m_LevelPrefix;
        int m_ID;
        int m_Type;

        public static NetworkViewID unassigned { get { NetworkViewID value; INTERNAL_get_unassigned(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_get_unassigned(out NetworkViewID value);
        public bool isMine { get { return Internal_IsMine(this); } }
        public NetworkPlayer owner { get { NetworkPlayer player; Internal_GetOwner(this, out player); return player; } }

        public override string ToString() { return Internal_GetString(this); }
        public override int GetHashCode() { return m_LevelPrefix ^ m_ID ^ m_Type; }
        public override bool Equals(object other) { return other is NetworkViewID && Internal_Compare(this, (NetworkViewID)other); }
        public static bool operator ==(NetworkViewID lhs, NetworkViewID rhs) { return Internal_Compare(lhs, rhs); }
        public static bool operator !=(NetworkViewID lhs, NetworkViewID rhs) { return !Internal_Compare(lhs, rhs); }

        static bool Internal_IsMine(NetworkViewID value) { return INTERNAL_CALL_Internal_IsMine(ref value); }
        static void Internal_GetOwner(NetworkViewID value, out NetworkPlayer player) { INTERNAL_CALL_Internal_GetOwner(ref value, out player); }
        static string Internal_GetString(NetworkViewID value) { return INTERNAL_CALL_Internal_GetString(ref value); }
        static bool Internal_Compare(NetworkViewID lhs, NetworkViewID rhs) { return INTERNAL_CALL_Internal_Compare(ref lhs, ref rhs); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern static bool INTERNAL_CALL_Internal_IsMine(ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Internal_GetOwner(ref NetworkViewID value, out NetworkPlayer player);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static string INTERNAL_CALL_Internal_GetString(ref NetworkViewID value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static bool INTERNAL_CALL_Internal_Compare(ref NetworkViewID lhs, ref NetworkViewID rhs);
    }
}
