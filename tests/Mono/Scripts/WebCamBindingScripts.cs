using System;
using ZentuEngine;

// The webcam binding driven from C#; the test's fake camera kit supplies the cameras.
public static class WebCamProbe
{
    static WebCamTexture texture;

    public static string Run(string probe)
    {
        return ProbeDispatch.Run(typeof(WebCamProbe), probe, ":");
    }

    static string Bytes(Color c)
    {
        return (int)Math.Round(c.r * 255) + "," + (int)Math.Round(c.g * 255) + "," + (int)Math.Round(c.b * 255) + "," + (int)Math.Round(c.a * 255);
    }

    static string Make()
    {
        texture = new WebCamTexture("", 8, 4, 30);
        return texture.GetInstanceID().ToString();
    }

    static string Names()
    {
        string seen = texture.deviceName + "|" + texture.requestedWidth + " " + texture.requestedHeight + " " + texture.requestedFPS;
        foreach (WebCamDevice device in WebCamTexture.devices)
            seen += "|" + device.name + " " + device.isFrontFacing;
        return seen;
    }

    static string Stopped()
    {
        Color[] block = texture.GetPixels(0, 0, 2, 3);
        bool zero = true;
        foreach (Color c in block)
            zero &= c.r == 0 && c.g == 0 && c.b == 0 && c.a == 0;
        return block.Length + " " + zero + " " + Bytes(texture.GetPixel(0, 0)) + " " + texture.GetPixels(0, 0, 0, 5).Length + " " +
            (texture.GetPixels(0, 0, -1, 5) == null) + " " + (texture.GetPixels(0, 0, 65536, 65536) == null);
    }

    static string Start()
    {
        texture.deviceName = "Back";
        texture.Play();
        return texture.isPlaying.ToString();
    }

    static string Read()
    {
        Color32[] all = texture.GetPixels32();
        Color[] block = texture.GetPixels(1, 0, 2, 2);
        return Bytes(texture.GetPixel(1, 1)) + " " + Bytes(texture.GetPixel(100, -5)) + " " + all.Length + " " + all[0].r + "," + all[0].a + " " +
            block.Length + " " + (texture.GetPixels32(new Color32[3]) == null) + " " + texture.didUpdateThisFrame;
    }

    static string Finish()
    {
        texture.Stop();
        return texture.isPlaying.ToString();
    }
}
