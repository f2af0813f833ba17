using System.Collections;
using ZentuEngine;

// Loads the crest picture from the data folder's StreamingAssets into a texture,
// reads a pixel of it back, and makes a render texture for it to be drawn into.
public class CrestLoader : MonoBehaviour
{
    IEnumerator Start()
    {
        WWW request = new WWW("file://" + Application.dataPath + "/StreamingAssets/crest.png");
        yield return request;
        if (request.error != null)
        {
            Debug.Log("CrestLoader: the picture could not be read: " + request.error);
            yield break;
        }
        Texture2D crest = new Texture2D(4, 4);
        crest.LoadImage(request.bytes);
        Color centre = crest.GetPixel(crest.width / 2, crest.height / 2);
        Debug.Log("CrestLoader: loaded " + crest.width + "x" + crest.height + " format " + crest.format
            + ", centre pixel (" + centre.r.ToString("0.00") + ", " + centre.g.ToString("0.00") + ", " + centre.b.ToString("0.00")
            + ", " + centre.a.ToString("0.00") + ")");
        RenderTexture target = new RenderTexture(256, 256, 16);
        bool created = target.Create();
        Debug.Log("CrestLoader: render texture " + target.width + "x" + target.height + " depth " + target.depth
            + (created ? " created" : " not created (render textures are not available on this device)"));
        target.Release();
        request.Dispose();
    }
}
