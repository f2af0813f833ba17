using ZentuEngine;

// The network manager's messages as a script receives them.
public class NetworkProbe : MonoBehaviour
{
    void OnServerInitialized(NetworkPlayer player) { Trace.Add(name + ".ServerInitialized(" + player + ")"); }
    void OnPlayerConnected(NetworkPlayer player) { Trace.Add(name + ".PlayerConnected(" + player + ")"); }
    void OnConnectedToServer() { Trace.Add(name + ".ConnectedToServer"); }
    void OnPlayerDisconnected(NetworkPlayer player) { Trace.Add(name + ".PlayerDisconnected(" + player + ")"); }
    void OnDisconnectedFromServer(NetworkDisconnection info) { Trace.Add(name + ".DisconnectedFromServer(" + info + ")"); }
    void OnFailedToConnect(NetworkConnectionError error) { Trace.Add(name + ".FailedToConnect(" + error + ")"); }
}
