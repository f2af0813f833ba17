using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Makes a GameObject take part in a networked game: its view id, the observed
    // component whose state it synchronises, its group, and RPCs to its scripts.
    public sealed class NetworkView : Behaviour
    {
        public void RPC(string name, RPCMode mode, params object[] args) { Internal_RPC(this, name, mode, args); }
        public void RPC(string name, NetworkPlayer target, params object[] args) { Internal_RPC_Target(this, name, target, args); }

        public extern Component observed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern NetworkStateSynchronization stateSynchronization { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int group { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public NetworkViewID viewID { get { NetworkViewID id; Internal_GetViewID(out id); return id; } set { INTERNAL_CALL_Internal_SetViewID(this, ref value); } }
        public bool isMine { get { return viewID.isMine; } }
        public NetworkPlayer owner { get { return viewID.owner; } }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SetScope(NetworkPlayer player, bool relevancy);
        public static NetworkView Find(NetworkViewID viewID) { return INTERNAL_CALL_Find(ref viewID); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern static void Internal_RPC(NetworkView view, string name, RPCMode mode, object[] args);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void Internal_RPC_Target(NetworkView view, string name, NetworkPlayer target, object[] args);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_GetViewID(out NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Internal_SetViewID(NetworkView self, ref NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static NetworkView INTERNAL_CALL_Find(ref NetworkViewID viewID);
    }
}
