using ZentuEngine;

// A lantern the player carries from the courtyard into the tower: kept over the
// level load, it says where it arrived.
public class Keepsake : MonoBehaviour
{
    void Awake()
    {
        Object.DontDestroyOnLoad(gameObject);
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("Keepsake: " + name + " came along into level " + level + " '" + Application.loadedLevelName + "'");
    }
}
