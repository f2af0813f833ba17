using ZentuEngine;

// Downloads a script starts and disposes while they are still under way.
public class WWWProbe : MonoBehaviour
{
    WWW download;

    public void Begin(string url) { download = new WWW(url); }

    public void End()
    {
        download.Dispose();
        Trace.Add("disposed, error [" + download.error + "]");
    }

    // Each member on a download that has been disposed.
    public void ReadDisposed()
    {
        string text = "";
        try { int size = download.size; text += "size " + size; }
        catch (System.NullReferenceException e) { text += e.Message; }
        Trace.Add(text);
    }

    // A local file read through the members the download gives.
    public void ReadFile(string url, string textUrl)
    {
        WWW file = new WWW(url);
        while (!file.isDone) {}
        Texture2D texture = file.texture;
        Texture2D into = new Texture2D(2, 2);
        file.LoadImageIntoTexture(into);
        Trace.Add("size " + file.size + ", texture " + texture.width + "x" + texture.height + ", into " + into.width + "x" + into.height
            + ", upload " + file.uploadProgress.ToString("0.0") + ", GetURL [" + WWW.GetURL(textUrl) + "]");
        file.Dispose();
        Object.DestroyImmediate(texture);
        Object.DestroyImmediate(into);
    }

    // The bytes read at once, without waiting for isDone first.
    public void ReadBytesAtOnce(string url)
    {
        WWW early = new WWW(url);
        Trace.Add("bytes " + early.bytes.Length);
        early.Dispose();
    }

    // The bytes of a download that has ended, well or not.
    public void ReadBytesWhenDone(string url)
    {
        WWW ended = new WWW(url);
        while (!ended.isDone) {}
        Trace.Add("bytes " + ended.bytes.Length + ", size " + ended.size);
        ended.Dispose();
    }
}
