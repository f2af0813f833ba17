using ZentuEngine;

// A serialized public field: the text it logs comes from the scene file, which
// stores a value for the field over the script's own default.
public class Sign : MonoBehaviour
{
    public string message = "(the script's own default)";

    void Start()
    {
        Debug.Log("Sign: " + message);
    }
}
