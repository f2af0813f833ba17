using System.Collections;
using ZentuEngine;

// Streams the build's movie clip from StreamingAssets through a download, plays it
// once it can play through and says how long it is and when it ended.
public class Projectionist : MonoBehaviour
{
    IEnumerator Start()
    {
        string url = "file://" + Application.streamingAssetsPath + "/clip.ogv";
        WWW request = new WWW(url);
        MovieTexture movie = request.movie;
        while (!movie.isReadyToPlay)
        {
            if (request.error != null)
            {
                Debug.Log("Projectionist: the clip could not be read: " + request.error);
                yield break;
            }
            yield return null;
        }
        Debug.Log("Projectionist: the clip is " + movie.width + "x" + movie.height + ", " + movie.duration.ToString("0.0") + " s long; playing it");
        movie.Play();
        float started = Time.time;
        while (movie.isPlaying)
            yield return null;
        Debug.Log("Projectionist: the clip ended after " + (Time.time - started).ToString("0.0") + " s");
    }
}
