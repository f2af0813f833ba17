using ZentuEngine;

// Logs once what the game runs on: the engine version, the platform, the operating
// system and the number of processors.
public class Census : MonoBehaviour
{
    void Start()
    {
        Debug.Log("Census: version " + Application.zentuVersion + ", platform " + (int)Application.platform + ", " +
                  SystemInfo.operatingSystem + ", " + SystemInfo.processorCount + " processors");
    }
}
