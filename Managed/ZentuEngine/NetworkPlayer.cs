namespace ZentuEngine
{
    // A peer of a networked game by its player number: the server is 0, clients 1, 2, 3
    // in connection order, -1 none.
    public struct NetworkPlayer
    {
        internal int index;

        public NetworkPlayer(int index) { this.index = index; }

        public override string ToString() { return index.ToString(); }
        public override int GetHashCode() { return index.GetHashCode(); }
        public override bool Equals(object other) { return other is NetworkPlayer && ((NetworkPlayer)other).index == index; }
        public static bool operator ==(NetworkPlayer a, NetworkPlayer b) { return a.index == b.index; }
        public static bool operator !=(NetworkPlayer a, NetworkPlayer b) { return a.index != b.index; }
    }
}
