using System.Collections;
using ZentuEngine;

// Asks for the game's bundle through the download cache: the first run of the
// game copies it into the cache, later runs open it from there.
public class PostcardReader : MonoBehaviour
{
    IEnumerator Start()
    {
        string url = "file://" + Application.dataPath + "/Bundles/postcard.zentu3d";
        bool cached = Caching.IsVersionCached(url, 1);
        WWW request = WWW.LoadFromCacheOrDownload(url, 1);
        yield return request;
        if (request.error != null)
        {
            Debug.Log("PostcardReader: the bundle could not be loaded: " + request.error);
            yield break;
        }
        AssetBundle bundle = request.assetBundle;
        TextAsset postcard = bundle != null ? bundle.mainAsset as TextAsset : null;
        Debug.Log("PostcardReader: " + (cached ? "opened from the download cache" : "downloaded into the download cache")
            + ": \"" + (postcard != null ? postcard.text : "(no text)") + "\"; cached now: " + Caching.IsVersionCached(url, 1));
        if (bundle != null)
            bundle.Unload(true);
        request.Dispose();
    }
}
