using System;
using ZentuEngine;

// The Caching class and cached requests seen from C#.
public static class CachingProbe
{
    public static string State()
    {
        Caching.expirationDelay = 20000000;
        string text = Caching.expirationDelay + " " + Caching.enabled
            + " " + (Caching.spaceFree == Caching.maximumAvailableDiskSpace - Caching.spaceOccupied)
            + " " + (Caching.spaceAvailable == Caching.spaceFree) + " " + (Caching.spaceUsed == Caching.spaceOccupied)
            + " " + Caching.IsVersionCached("http://h/x.bin", 1) + " " + Caching.MarkAsUsed("http://h/x.bin", 1)
            + " " + Caching.GetVersionFromCache("http://h/x.bin") + " " + Caching.DeleteFromCache("http://h/x.bin")
            + " " + Caching.CleanNamedCache("");
        Caching.maximumAvailableDiskSpace = 1000;
        text += " " + Caching.maximumAvailableDiskSpace;
        Caching.enabled = false;
        text += " " + Caching.enabled;
        Caching.enabled = true;
        return text;
    }

    public static string Index()
    {
        string text = "";
        foreach (CacheIndex entry in Caching.index)
            text += entry.name + " " + entry.bytesUsed + " " + entry.expires + ";";
        return text;
    }

    static WWW s_Request;

    public static void Ask(string url, int version) { s_Request = WWW.LoadFromCacheOrDownload(url, version); }
    public static bool IsDone() { return s_Request.isDone; }
    public static string Result()
    {
        AssetBundle bundle = s_Request.assetBundle;
        string text = (bundle != null) + " " + (s_Request.error != null) + " " + (s_Request.bytes == null) + " " + s_Request.threadPriority;
        if (bundle != null)
            bundle.Unload(true);
        s_Request.Dispose();
        s_Request = null;
        return text;
    }
}
