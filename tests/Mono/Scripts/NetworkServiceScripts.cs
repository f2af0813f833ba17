using System;
using ZentuEngine;

// The master server's messages as a script receives them.
public class MasterServerProbe : MonoBehaviour
{
    void OnMasterServerEvent(MasterServerEvent e) { Trace.Add(name + ".MasterServerEvent(" + e + ")"); }
    void OnFailedToConnectToMasterServer(NetworkConnectionError e) { Trace.Add(name + ".FailedToConnectToMasterServer(" + e + ")"); }
    void OnDisconnectedFromMasterServer(NetworkDisconnection d) { Trace.Add(name + ".DisconnectedFromMasterServer(" + d + ")"); }
}

// The networking classes as a game calls them; each probe answers a text, or the
// type of the exception it ran into.
public static class NetworkBindingProbe
{
    static string Hosts()
    {
        string text = "";
        foreach (HostData host in MasterServer.PollHostList())
            text += host.gameType + "/" + host.gameName + " nat=" + host.useNat + " password=" + host.passwordProtected + " players=" +
                    host.connectedPlayers + "/" + host.playerLimit + " ip=" + string.Join(",", host.ip) + " port=" + host.port +
                    " comment=" + host.comment + " guid=" + (host.guid.Length > 0) + ";";
        return text;
    }

    public static string Run(string probe)
    {
        try
        {
            switch (probe)
            {
                case "master-defaults":
                {
                    string before = MasterServer.ipAddress + ":" + MasterServer.port + " rate " + MasterServer.updateRate + " dedicated " + MasterServer.dedicatedServer;
                    MasterServer.port = 70000;
                    MasterServer.updateRate = 0;
                    MasterServer.dedicatedServer = true;
                    return before + " | " + MasterServer.port + " rate " + MasterServer.updateRate + " dedicated " + MasterServer.dedicatedServer;
                }
                case "register":
                    MasterServer.RegisterHost("zentu-test", "Courtyard", "bring a friend");
                    return "";
                case "request":
                    MasterServer.RequestHostList("zentu-test");
                    return "";
                case "hosts":
                    return Hosts() + " | " + Hosts();
                case "clear":
                    MasterServer.ClearHostList();
                    return Hosts();
                case "unregister":
                    MasterServer.UnregisterHost();
                    return "";
                case "ping-destroyed":
                {
                    Ping ping = new Ping("127.0.0.1");
                    string ip = ping.ip;
                    ping.DestroyPing();
                    string done = ping.isDone.ToString();
                    try { return ip + " " + done + " " + ping.time; }
                    catch (NullReferenceException e) { return ip + " " + done + " " + e.GetType().FullName; }
                }
                case "bitstream-without-packer":
                {
                    BitStream stream = new BitStream();
                    int value = 3;
                    stream.Serialize(ref value);
                    return "no exception";
                }
                case "settings":
                {
                    Network.proxyIP = "127.0.0.1:10999";
                    Network.proxyPassword = "relay";
                    Network.natFacilitatorIP = "127.0.0.1";
                    Network.natFacilitatorPort = 50123;
                    Network.connectionTesterIP = "127.0.0.1";
                    Network.connectionTesterPort = 10800;
                    Network.logLevel = NetworkLogLevel.Informational;
                    Network.useProxy = true;
                    string text = Network.proxyIP + ":" + Network.proxyPort + " " + Network.proxyPassword + " " + Network.useProxy + " " +
                                  Network.natFacilitatorIP + ":" + Network.natFacilitatorPort + " " + Network.connectionTesterIP + ":" +
                                  Network.connectionTesterPort + " " + Network.logLevel + " " + Network.peerType + " " + Network.player;
                    Network.useProxy = false;
                    Network.logLevel = NetworkLogLevel.Off;
                    return text;
                }
                case "connect-guid-text":
                    return Network.Connect("not-a-number").ToString();
                case "server":
                    return Network.InitializeServer(4, 26100, false) + " " + Network.isServer + " " + Network.connections.Length + " " + Network.player.port;
                case "test-connection":
                    return Network.TestConnection() + " " + Network.TestConnectionNAT();
                case "test-connection-forced":
                    return Network.TestConnection(true).ToString();
            }
            return "unknown probe " + probe;
        }
        catch (Exception e)
        {
            return e.GetType().FullName;
        }
    }

    // Two ids the engine made, compared every way a script compares them, and the
    // unassigned id against a default one.
    public static string ViewIDs(NetworkViewID a, NetworkViewID b)
    {
        NetworkViewID unassigned = NetworkViewID.unassigned;
        return (a == b) + " " + (a != b) + " " + a.Equals(b) + " " + (unassigned == a) + " " + (unassigned == default(NetworkViewID)) + " " + unassigned;
    }

    // A stream the engine made: a few values written, or read back into fresh ones.
    public static string Pack(BitStream stream)
    {
        try
        {
            bool flag = true;
            short small = -7;
            int number = 123456;
            float real = 2.5F;
            Vector3 place = new Vector3(1, 2, 3);
            Quaternion turn = new Quaternion(0, 0, 0, 1);
            string text = "hello";
            if (stream.isReading)
            {
                flag = false; small = 0; number = 0; real = 0; place = Vector3.zero; turn = new Quaternion(0, 0, 0, 0); text = null;
            }
            stream.Serialize(ref flag);
            stream.Serialize(ref small);
            stream.Serialize(ref number);
            stream.Serialize(ref real);
            stream.Serialize(ref place);
            stream.Serialize(ref turn);
            stream.Serialize(ref text);
            return (stream.isWriting ? "wrote " : "read ") + flag + " " + small + " " + number + " " + real + " " + place.y + " " + turn.w + " " + text;
        }
        catch (Exception e)
        {
            return e.GetType().FullName;
        }
    }
}
