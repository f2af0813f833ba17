using System.IO;
using ZentuEngine;

// Asks for one screenshot of the first level's frame and reports the file the player
// wrote (none in batch mode: the null device has no pixels to give).
public class Photographer : MonoBehaviour
{
    const string kFileName = "Courtyard.png";
    const int kFrameOfShot = 30;
    const float kSecondsToWrite = 1.0f;
    int frames;
    float askedAt = -1.0f;

    // The player writes a relative screenshot name into its data folder.
    string WrittenPath { get { return Path.Combine(Application.dataPath, kFileName); } }

    void Start()
    {
        if (File.Exists(WrittenPath))
            File.Delete(WrittenPath);
    }

    void Update()
    {
        ++frames;
        if (frames == kFrameOfShot)
        {
            Application.CaptureScreenshot(kFileName);
            Debug.Log("Photographer: screenshot asked for as " + kFileName);
            askedAt = Time.time;
        }
        else if (askedAt >= 0.0f && Time.time - askedAt >= kSecondsToWrite)
        {
            askedAt = -1.0f;
            if (File.Exists(WrittenPath))
                Debug.Log("Photographer: " + kFileName + " written in the data folder, " + new FileInfo(WrittenPath).Length + " bytes");
            else
                Debug.Log("Photographer: no " + kFileName + " (no pixels to read back)");
        }
    }
}
