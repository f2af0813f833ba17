using ZentuEngine;

// The client's cube of the networked run. On the client that made it, it slides up for
// a second (its network view sends the Transform to the server), then rings the chime
// on the server by an RPC; the server rings it, logs where the cube got to by
// synchronised state, and rings back; the client then quits.
public class NetCube : MonoBehaviour
{
    const float kRiseSeconds = 1.0f;
    float born;
    bool asked;
    float lastLoggedY = -1f;

    void OnNetworkInstantiate(NetworkMessageInfo info)
    {
        born = Time.realtimeSinceStartup;
        Debug.Log("NetCube: " + networkView.viewID + " made by player " + networkView.owner + (networkView.isMine ? " (mine)" : " (remote)")
            + " at " + transform.position);
    }

    void Update()
    {
        if (networkView == null)
            return;
        if (!networkView.isMine)
        {
            // Moved only by the state the owner sends.
            float y = transform.position.y;
            if (y >= lastLoggedY + 0.5f)
            {
                lastLoggedY = y;
                Debug.Log("NetCube: the client's cube is at height " + y.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture) + " by synchronised state");
            }
            return;
        }
        float t = Time.realtimeSinceStartup - born;
        transform.position = new Vector3(-3f, 0.5f + 2f * (t < kRiseSeconds ? t : kRiseSeconds), 2f);
        if (t > kRiseSeconds + 0.3f && !asked)
        {
            asked = true;
            Debug.Log("NetCube: asking the server to ring the chime");
            networkView.RPC("RingChime", RPCMode.Server, transform.position.y);
        }
    }

    [RPC]
    void RingChime(float height, NetworkMessageInfo info)
    {
        Ring();
        Debug.Log("NetCube: player " + info.sender + " rang the chime by an RPC; its cube stands at height "
            + transform.position.y.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture) + " here, "
            + height.ToString("0.0", System.Globalization.CultureInfo.InvariantCulture) + " there");
        networkView.RPC("ChimeRang", info.sender);
    }

    [RPC]
    void ChimeRang(NetworkMessageInfo info)
    {
        Ring();
        Debug.Log("NetCube: the server (player " + info.sender + ") rang the chime and answered");
        NetPlay play = FindObjectOfType(typeof(NetPlay)) as NetPlay;
        if (play != null)
            play.Finish();
    }

    static void Ring()
    {
        GameObject spinner = GameObject.Find("Spinner");
        AudioSource source = spinner != null ? spinner.audio : null;
        if (source != null && source.clip != null)
            source.PlayOneShot(source.clip);
    }
}
