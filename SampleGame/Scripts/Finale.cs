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
        Debug.Log("Finale: quitting after " + PlayerPrefs.GetInt("Runs", 0) + " runs");
        Application.Quit();
    }

    void OnApplicationQuit()
    {
        Debug.Log("Finale: OnApplicationQuit");
    }
}
