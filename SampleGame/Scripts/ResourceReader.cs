using ZentuEngine;

// Loads a text resource by path on Start, in mixed case as a script may write it.
public class ResourceReader : MonoBehaviour
{
    void Start()
    {
        TextAsset greeting = Resources.Load("Notes/Greeting", typeof(TextAsset)) as TextAsset;
        if (greeting != null)
            Debug.Log("ResourceReader: Resources.Load found the text asset \"Notes/Greeting\" (instance " + greeting.GetInstanceID() + ")");
        else
            Debug.Log("ResourceReader: Resources.Load found nothing at \"Notes/Greeting\"");
        if (Resources.Load("Notes/Missing") == null)
            Debug.Log("ResourceReader: nothing at \"Notes/Missing\", as expected");
    }
}
