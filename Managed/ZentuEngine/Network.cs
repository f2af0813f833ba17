using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The networked game: starting a server, connecting, and the objects and calls
    // every peer shares (Instantiate, Destroy, the RPC buffer, view ids).
    public sealed partial class Network
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static NetworkConnectionError InitializeServer(int connections, int listenPort, bool useNat);
        public static NetworkConnectionError Connect(string IP, int remotePort) { return Internal_ConnectToSingleIP(IP, remotePort, 0, ""); }
        public static void Disconnect() { Disconnect(200); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static void Disconnect(int timeout);
        public static extern bool isClient { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern bool isServer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern float sendRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static NetworkPlayer player { get { return new NetworkPlayer(Internal_GetPlayer()); } }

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

        [MethodImpl(MethodImplOptions.InternalCall)] extern static NetworkConnectionError Internal_ConnectToSingleIP(string IP, int remotePort, int localPort, string password);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static int Internal_GetPlayer();
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void Internal_AllocateViewID(out NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static Object INTERNAL_CALL_Instantiate(Object prefab, ref Vector3 position, ref Quaternion rotation, int group);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Destroy(ref NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Internal_RemoveRPCs(NetworkPlayer playerID, ref NetworkViewID viewID, uint channelMask);
    }
}
