using System.Collections;
using ZentuEngine;

// The second level: raises its object, then quits the game by itself.
public class Finale : MonoBehaviour
{
    const float kSecondsBeforeQuit = 1.5f;

    void Awake()
    {
        Debug.Log("Finale: Awake in level " + Application.loadedLevel + " '" + Application.loadedLevelName + "'");
    }

    IEnumerator Start()
    {
        Vector3 start = transform.position;
        transform.position = start + new Vector3(0, 3, 0);
        Debug.Log("Finale: " + name + " raised from " + start + " to " + transform.position + " (local " + transform.localPosition + ")");
        yield return new WaitForSeconds(kSecondsBeforeQuit);
        // The game clock and the quality level, as scripts read them.
        Debug.Log("Finale: " + Time.timeSinceLevelLoad.ToString("0.0") + " s in this level, frame " + Time.frameCount
            + ", quality '" + QualitySettings.names[QualitySettings.GetQualityLevel()] + "'");
        Debug.Log("Finale: quitting after " + PlayerPrefs.GetInt("Runs", 0) + " runs");
        Application.Quit();
    }

    void OnApplicationQuit()
    {
        Debug.Log("Finale: OnApplicationQuit");
    }
}
