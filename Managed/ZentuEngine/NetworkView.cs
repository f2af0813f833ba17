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

    // The calls of Network that create, destroy and address network views.
    public sealed partial class Network
    {
        public static Object Instantiate(Object prefab, Vector3 position, Quaternion rotation, int group)
        {
            return INTERNAL_CALL_Instantiate(prefab, ref position, ref rotation, group);
        }
        public static void Destroy(NetworkViewID viewID) { INTERNAL_CALL_Destroy(ref viewID); }
        public static void Destroy(GameObject gameObject)
        {
            if (gameObject == null)
                return;
            NetworkView view = gameObject.GetComponent<NetworkView>();
            if (view != null)
                Destroy(view.viewID);
            else
                Debug.LogError("Couldn't destroy game object because no network view is attached to it.", gameObject);
        }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static void DestroyPlayerObjects(NetworkPlayer playerID);
        public static void RemoveRPCs(NetworkPlayer playerID) { Internal_RemoveRPCs(playerID, NetworkViewID.unassigned, unchecked((uint)-1)); }
        public static void RemoveRPCs(NetworkPlayer playerID, int group) { Internal_RemoveRPCs(playerID, NetworkViewID.unassigned, 1u << group); }
        public static void RemoveRPCs(NetworkViewID viewID) { Internal_RemoveRPCs(new NetworkPlayer(-1), viewID, unchecked((uint)-1)); }
        public static void RemoveRPCsInGroup(int group) { Internal_RemoveRPCs(new NetworkPlayer(-1), NetworkViewID.unassigned, 1u << group); }
        public static NetworkViewID AllocateViewID() { NetworkViewID id; Internal_AllocateViewID(out id); return id; }

        static void Internal_RemoveRPCs(NetworkPlayer playerID, NetworkViewID viewID, uint channelMask) { INTERNAL_CALL_Internal_RemoveRPCs(playerID, ref viewID, channelMask); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern static void Internal_AllocateViewID(out NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static Object INTERNAL_CALL_Instantiate(Object prefab, ref Vector3 position, ref Quaternion rotation, int group);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Destroy(ref NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Internal_RemoveRPCs(NetworkPlayer playerID, ref NetworkViewID viewID, uint channelMask);
    }
}
