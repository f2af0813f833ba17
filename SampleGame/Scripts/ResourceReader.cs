using ZentuEngine;

// Loads a text resource and a texture by path on Start, in mixed case as a script may write them.
public class ResourceReader : MonoBehaviour
{
    void Start()
    {
        TextAsset greeting = Resources.Load("Notes/Greeting", typeof(TextAsset)) as TextAsset;
        if (greeting != null)
            Debug.Log("ResourceReader: Resources.Load found the text asset \"Notes/Greeting\" (instance " + greeting.GetInstanceID() + ")");
        else
            Debug.Log("ResourceReader: Resources.Load found nothing at \"Notes/Greeting\"");
        Texture2D checker = Resources.Load("Textures/Checker", typeof(Texture2D)) as Texture2D;
        if (checker != null)
            Debug.Log("ResourceReader: texture \"" + checker.name + "\" is " + checker.width + " x " + checker.height + ", texel size " +
                      checker.texelSize.x.ToString("F6") + " x " + checker.texelSize.y.ToString("F6") + ", " + checker.filterMode + " filtering");
        else
            Debug.Log("ResourceReader: Resources.Load found no texture at \"Textures/Checker\"");
        Texture2D made = new Texture2D(48, 48);
        Debug.Log("ResourceReader: a texture made by the script is " + made.width + " x " + made.height + " with " + made.mipmapCount + " mip levels");
        try
        {
            new Texture2D(20000, 4);
        }
        catch (ZentuException refused)
        {
            Debug.Log("ResourceReader: a texture of 20000 x 4 was refused: " + refused.Message);
        }
        if (Resources.Load("Notes/Missing") == null)
            Debug.Log("ResourceReader: nothing at \"Notes/Missing\", as expected");
    }
}
