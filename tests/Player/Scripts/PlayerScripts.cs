using ZentuEngine;

// Scripts of the fixture games the end-to-end tests run the player on.

// Quits by itself after a few frames.
public class QuitAfterFrames : MonoBehaviour
{
    int frames;

    void Update()
    {
        if (++frames != 5)
            return;
        Debug.Log("QuitAfterFrames: quitting");
        Application.Quit();
    }

    void OnApplicationQuit()
    {
        Debug.Log("QuitAfterFrames: OnApplicationQuit");
    }
}

// Refuses the first quit, accepts the second.
public class CancelQuitOnce : MonoBehaviour
{
    int quits;

    void Start()
    {
        Debug.Log("CancelQuitOnce: running");
    }

    void OnApplicationQuit()
    {
        if (++quits == 1)
        {
            Debug.Log("CancelQuitOnce: cancelled");
            Application.CancelQuit();
        }
        else
        {
            Debug.Log("CancelQuitOnce: accepted");
        }
    }
}

// Counts its runs in the preferences, keeps a float and a text beside, and quits.
public class PrefsCounter : MonoBehaviour
{
    void Start()
    {
        int runs = PlayerPrefs.GetInt("runs", 0) + 1;
        Debug.Log("PrefsCounter: run " + runs + ", float " + PlayerPrefs.GetFloat("half", -1.0f).ToString("0.0")
            + ", text [" + PlayerPrefs.GetString("text", "none") + "], float of an int " + PlayerPrefs.GetFloat("runs", -2.0f).ToString("0.0"));
        PlayerPrefs.SetInt("runs", runs);
        PlayerPrefs.SetFloat("half", 0.5f);
        PlayerPrefs.SetString("text", "kept");
        PlayerPrefs.Save();
        Application.Quit();
    }
}

// Level 0: loads level 1 by its index on the third frame.
public class LoadSecondLevelByIndex : MonoBehaviour
{
    int frames;

    void Update()
    {
        if (++frames != 3)
            return;
        Debug.Log("LoadSecondLevelByIndex: from level " + Application.loadedLevel + " of " + Application.levelCount
            + ", unknown name gives " + (Application.LoadLevelAsync("Nowhere") == null ? "null" : "an operation"));
        Application.LoadLevel(1);
    }
}

// Level 1: says where it is and quits.
public class ReportLevelAndQuit : MonoBehaviour
{
    void Start()
    {
        Debug.Log("ReportLevelAndQuit: level " + Application.loadedLevel + " '" + Application.loadedLevelName + "', " + name + " at " + transform.position);
        Application.Quit();
    }
}

// Level 0: keeps its GameObject, loads level 1 in the background with the activation
// held for a few frames, then lets it go and reports from the next level.
public class KeepAcrossLevels : MonoBehaviour
{
    int frames;
    int heldFrames;
    AsyncOperation load;

    void Awake()
    {
        Object.DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        ++frames;
        if (frames == 2)
        {
            load = Application.LoadLevelAsync(1);
            load.allowSceneActivation = false;
            Debug.Log("KeepAcrossLevels: activation allowed " + load.allowSceneActivation);
            return;
        }
        if (load == null || !load.allowSceneActivation && ++heldFrames < 30)
            return;
        if (!load.allowSceneActivation)
        {
            Debug.Log("KeepAcrossLevels: held in level " + Application.loadedLevel + ", done " + load.isDone
                + ", progress " + load.progress.ToString("0.0"));
            load.allowSceneActivation = true;
        }
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("KeepAcrossLevels: " + name + " survived into level " + level + " '" + Application.loadedLevelName
            + "', done " + load.isDone);
    }
}

// Level 1: reports whether the kept object made it over and quits.
public class ReportKeptAndQuit : MonoBehaviour
{
    void Start()
    {
        KeepAcrossLevels kept = (KeepAcrossLevels)Object.FindObjectOfType(typeof(KeepAcrossLevels));
        Debug.Log("ReportKeptAndQuit: level " + Application.loadedLevel + ", kept " + (kept != null ? kept.name : "none"));
        Application.Quit();
    }
}
