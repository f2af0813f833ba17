using ZentuEngine;

// Counts the runs of the game in the player preferences, places Drifter at a point
// drawn from a fixed seed, then moves on to the second level after a while of game time
// (and ends the game, saying so, when that level cannot be loaded).
public class Director : MonoBehaviour
{
    const float kSecondsInCourtyard = 2.5f;
    bool loading;

    void Start()
    {
        int runs = PlayerPrefs.GetInt("Runs", 0) + 1;
        PlayerPrefs.SetInt("Runs", runs);
        PlayerPrefs.SetString("Last level", Application.loadedLevelName);
        PlayerPrefs.Save();
        Random.seed = 42;
        GameObject drifter = GameObject.Find("Drifter");
        if (drifter != null)
        {
            Vector3 p = Random.insideUnitSphere * 2.0f;
            drifter.transform.position = p;
            Debug.Log("Director: Drifter placed at (" + p.x.ToString("0.00") + ", " + p.y.ToString("0.00") + ", " + p.z.ToString("0.00") + ")");
        }
        Debug.Log("Director: run number " + runs + " of this game, level " + Application.loadedLevel + " '" + Application.loadedLevelName + "' of " + Application.levelCount);
    }

    void Update()
    {
        if (loading)
        {
            // Still here once the load is over: the tower's file could not be read (the
            // log names it). The game ends rather than waiting for ever.
            if (!Application.isLoadingLevel)
            {
                Debug.LogError("Director: the level 'Tower' could not be loaded; the game ends here");
                enabled = false;
                Application.Quit();
            }
            return;
        }
        if (Time.time < kSecondsInCourtyard)
            return;
        loading = true;
        Debug.Log("Director: loading the level 'Tower'");
        Application.LoadLevel("Tower");
    }
}
