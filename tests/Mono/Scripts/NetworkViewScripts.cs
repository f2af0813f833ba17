using System.Text;
using ZentuEngine;

// RPCs of every supported argument type, and the ways a call goes wrong.
public class RPCProbe : MonoBehaviour
{
    [RPC] void Ping(int n, NetworkMessageInfo info) { Trace.Add(name + ".Ping(" + n + " from " + info.sender + ")"); }
    [RPC] void Table(bool b, int i, float f, string s, NetworkPlayer p, NetworkViewID v, Vector3 pos, Quaternion q, byte[] bytes)
    {
        StringBuilder text = new StringBuilder();
        text.Append(name).Append(".Table(").Append(b).Append(',').Append(i).Append(',').Append(f.ToString("R")).Append(',').Append(s.Length > 10 ? s.Length.ToString() : s);
        text.Append(',').Append(p).Append(',').Append(v).Append(',').Append(pos.x).Append('/').Append(pos.y).Append('/').Append(pos.z);
        text.Append(',').Append(q.x).Append('/').Append(q.w).Append(',').Append(bytes.Length).Append(':').Append(bytes.Length > 0 ? bytes[bytes.Length - 1] : 0).Append(')');
        Trace.Add(text.ToString());
    }
    [RPC] void Bytes(byte[] data) { Trace.Add(name + ".Bytes(" + data.Length + ")"); }
    [RPC] void Takes(float f) { Trace.Add(name + ".Takes(" + f + ")"); }
    [RPC] void Info(NetworkMessageInfo a, NetworkMessageInfo b) { Trace.Add(name + ".Info"); }
    [RPC] void Colour(Color c) { Trace.Add(name + ".Colour"); }
    void Plain(int n) { Trace.Add(name + ".Plain"); }

    public void SendPing(int mode, int n) { networkView.RPC("Ping", (RPCMode)mode, n); }
    public void SendPingTo(int player, int n) { networkView.RPC("Ping", new NetworkPlayer(player), n); }
    public void SendTable(int mode, string s)
    {
        byte[] bytes = new byte[300];
        bytes[299] = 7;
        NetworkViewID id = networkView.viewID;
        networkView.RPC("Table", (RPCMode)mode, true, -5, 0.1f, s, new NetworkPlayer(3), id, new Vector3(1.5f, -2, 1e-7f), new Quaternion(0, 0.6f, 0, 0.8f), bytes);
    }
    public void SendWrong(int which)
    {
        switch (which)
        {
            case 0: networkView.RPC("Ping", RPCMode.Others); break;
            case 1: networkView.RPC("Ping", RPCMode.Others, 1, 2); break;
            case 2: networkView.RPC("Takes", RPCMode.Others, 3); break;
            case 3: networkView.RPC("Plain", RPCMode.Others, 3); break;
            case 4: networkView.RPC("Nowhere", RPCMode.Others, 3); break;
            case 5: networkView.RPC("Ping", RPCMode.Others, new object[] { null }); break;
            case 6: networkView.RPC("Colour", RPCMode.Others, new Color(1, 1, 1, 1)); break;
        }
    }
}

// Script state: an int and a vector through the BitStream, and a stream kept too long.
public class StateScript : MonoBehaviour
{
    public int count;
    public Vector3 place;
    public static BitStream kept;

    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
    {
        stream.Serialize(ref count);
        stream.Serialize(ref place);
        kept = stream;
        if (stream.isReading)
            Trace.Add(name + ".Read(" + count + "," + place.x + ")");
    }

    public void Bump() { count += 1; place.x += 0.5f; }

    public static string UseKept()
    {
        try
        {
            int value = 0;
            kept.Serialize(ref value);
            return "reached";
        }
        catch (System.NullReferenceException)
        {
            return "NullReferenceException";
        }
    }
}

// The server greets each new player with an RPC of its own.
public class Welcomer : MonoBehaviour
{
    void OnPlayerConnected(NetworkPlayer player) { networkView.RPC("Ping", RPCMode.Others, 99); }
}

public class InstantiateProbe : MonoBehaviour
{
    void OnNetworkInstantiate(NetworkMessageInfo info) { Trace.Add(name + ".OnNetworkInstantiate(" + info.sender + ")"); }
}

// Network.Instantiate and Network.Destroy from a script.
public class Spawner : MonoBehaviour
{
    public GameObject prefab;
    public GameObject made;

    public string Spawn(float x)
    {
        made = Network.Instantiate(prefab, new Vector3(x, 0, 0), Quaternion.identity, 0) as GameObject;
        return made != null ? made.networkView.viewID.ToString() : "null";
    }
    public void Unspawn() { Network.Destroy(made); }
    public void RemoveAll() { Network.RemoveRPCs(new NetworkPlayer(-1)); }
}

// Its one RPC is first set up on the loading thread, as a level's scripts are.
public class LoadedLater : MonoBehaviour
{
    [RPC] void Arrived(int n) { Trace.Add(name + ".Arrived(" + n + ")"); }
    public void Send(int n) { networkView.RPC("Arrived", RPCMode.Server, n); }
}

// An RPC method under the name of one of the engine's own calls.
public class Squatter : MonoBehaviour
{
    [RPC] void __RPCNetworkDestroy(NetworkViewID id) { Trace.Add(name + ".Squatted"); }
}

// Ends its own object from inside its state callback, as a game does when the state
// it reads says the object is done (or when it decides so while sending).
public class Doomed : MonoBehaviour
{
    public int count;
    public bool endWhileSending;

    void OnSerializeNetworkView(BitStream stream, NetworkMessageInfo info)
    {
        stream.Serialize(ref count);
        if (stream.isReading && count >= 2)
        {
            Trace.Add(name + ".Ends(" + count + ")");
            Network.Destroy(gameObject);
        }
        else if (stream.isWriting && endWhileSending)
        {
            Trace.Add(name + ".EndsWhileSending");
            Network.Destroy(gameObject);
        }
        // The stream outlives the object: what follows reaches no freed state.
        stream.Serialize(ref count);
    }

    public void Bump() { count += 1; }
    public void EndWhileSending() { endWhileSending = true; }
}

// The buffered-call benchmark's receiver: counts the calls and keeps nothing of them.
public class RPCTally : MonoBehaviour
{
    public int calls;
    [RPC] void Tally(int n) { ++calls; }
}
