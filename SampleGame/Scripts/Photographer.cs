using System.IO;
using ZentuEngine;

// Asks for one screenshot of the first level's frame and reports the file the player
// wrote (none in batch mode: the null device has no pixels to give). Up to the shot every
// frame advances the game time by the same step, so the picture is the same however fast
// the frames came; after it the clock follows real time again.
public class Photographer : MonoBehaviour
{
    const string kFileName = "Courtyard.png";
    const int kFrameOfShot = 30;
    const float kSecondsToWrite = 1.0f;
    const int kFramerateUpToShot = 60;
    int frames;
    float askedAt = -1.0f;

    // The player writes a relative screenshot name into its data folder.
    string WrittenPath { get { return Path.Combine(Application.dataPath, kFileName); } }

    void Awake()
    {
        Time.captureFramerate = kFramerateUpToShot;
    }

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
            Time.captureFramerate = 0;
            Debug.Log("Photographer: screenshot asked for as " + kFileName);
            askedAt = Time.time;
        }
        else if (askedAt >= 0.0f && Time.time - askedAt >= kSecondsToWrite)
        {
            askedAt = -1.0f;
            if (File.Exists(WrittenPath))
                Debug.Log("Photographer: " + kFileName + " written in the data folder, " + new FileInfo(WrittenPath).Length + " bytes");
            else
                Debug.Log("Photographer: no " + kFileName + " (no pixels to read back, or the folder cannot be written: see the line above)");
        }
    }
}
