using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A peer of a networked game by its player number: the server is 0, clients 1, 2, 3
    // in connection order, -1 none, -2 the server as the proxy shows it.
    public struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(int index) { this.index = index; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetIPAddress(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetPort(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetExternalIP();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetExternalPort();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetLocalIP();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int Internal_GetLocalPort();
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal static extern int Internal_GetPlayerIndex();
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetGUID(int index);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string Internal_GetLocalGUID();

        bool IsSelf { get { return index == Internal_GetPlayerIndex(); } }

        // This machine's own player reads its own addresses; another player's are as the
        // connection knows them.
        public string ipAddress { get { return IsSelf ? Internal_GetLocalIP() : Internal_GetIPAddress(index); } }
        public int port { get { return IsSelf ? Internal_GetLocalPort() : Internal_GetPort(index); } }
        public string guid { get { return IsSelf ? Internal_GetLocalGUID() : Internal_GetGUID(index); } }
        public string externalIP { get { return Internal_GetExternalIP(); } }
        public int externalPort { get { return Internal_GetExternalPort(); } }

        public override string ToString() { return index.ToString(); }
        public override int GetHashCode() { return index.GetHashCode(); }
        public override bool Equals(object other) { return other is NetworkPlayer && ((NetworkPlayer)other).index == index; }
        public static bool operator ==(NetworkPlayer a, NetworkPlayer b) { return a.index == b.index; }
        public static bool operator !=(NetworkPlayer a, NetworkPlayer b) { return a.index != b.index; }
    }
}
