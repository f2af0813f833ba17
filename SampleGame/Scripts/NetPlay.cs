using System;
using ZentuEngine;

// The networked run ("run.sh --network"): with "-network-server" this copy hosts a game
// on port 25077 (or "-network-port <n>") and waits for one client; with "-network-client"
// it joins it on 127.0.0.1, makes its
// cube on every peer with Network.Instantiate and lets the cube do the rest (NetCube).
// Either copy stays in the courtyard and quits by itself; without either option this
// script does nothing.
public class NetPlay : MonoBehaviour
{
    int port = 25077;
    const float kGiveUpAfter = 25f;

    GameObject cube;     // the inactive template Network.Instantiate copies
    bool hosting;
    bool joining;
    bool done;
    float started;

    void Start()
    {
        string[] args = Environment.GetCommandLineArgs();
        for (int i = 0; i < args.Length; ++i)
        {
            hosting |= args[i] == "-network-server";
            joining |= args[i] == "-network-client";
            if (args[i] == "-network-port" && i + 1 < args.Length)
                int.TryParse(args[i + 1], out port);
        }
        if (!hosting && !joining)
        {
            enabled = false;
            return;
        }
        // The level change and its quit belong to the single-copy run.
        Director director = FindObjectOfType(typeof(Director)) as Director;
        if (director != null)
            director.enabled = false;
        started = Time.realtimeSinceStartup;
        // The stored template the network manager knows (the level's copy is another object).
        cube = Resources.Load("prefabs/NetCubeTemplate") as GameObject;
        Network.sendRate = 15;
        if (hosting)
            Debug.Log("NetPlay: server on port " + port + ": " + Network.InitializeServer(4, port, false));
        else
            Debug.Log("NetPlay: client connecting to 127.0.0.1:" + port + ": " + Network.Connect("127.0.0.1", port));
    }

    void Update()
    {
        if (!done && Time.realtimeSinceStartup - started > kGiveUpAfter)
        {
            Debug.LogError("NetPlay: the networked run did not finish in " + kGiveUpAfter + " s; quitting");
            Finish();
        }
    }

    void OnServerInitialized(NetworkPlayer player) { Debug.Log("NetPlay: server running as player " + player); }

    void OnConnectedToServer()
    {
        Debug.Log("NetPlay: connected as player " + Network.player);
        GameObject made = Network.Instantiate(cube, new Vector3(-3f, 0.5f, 2f), Quaternion.identity, 0) as GameObject;
        Debug.Log("NetPlay: instantiated the client's cube " + (made != null ? made.networkView.viewID.ToString() : "(none)"));
    }

    void OnFailedToConnect(NetworkConnectionError error)
    {
        Debug.LogError("NetPlay: could not connect: " + error);
        Finish();
    }

    void OnPlayerConnected(NetworkPlayer player) { Debug.Log("NetPlay: player " + player + " joined"); }

    void OnPlayerDisconnected(NetworkPlayer player)
    {
        Debug.Log("NetPlay: player " + player + " left; the server quits");
        Finish();
    }

    void OnDisconnectedFromServer(NetworkDisconnection info)
    {
        if (!done)
            Debug.Log("NetPlay: disconnected from the server (" + info + ")");
    }

    // The client's cube calls this once the server has answered its chime.
    public void Finish()
    {
        if (done)
            return;
        done = true;
        Debug.Log("NetPlay: quitting");
        Application.Quit();
    }
}
