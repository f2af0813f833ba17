using ZentuEngine;

// Halves each block and records what it was given.
public class AudioFilterProbe : MonoBehaviour
{
    public static int blocks;
    public static int lastLength;
    public static int lastChannels;
    public static bool sameArray = true;
    static float[] first;

    void OnAudioFilterRead(float[] data, int channels)
    {
        if (first == null)
            first = data;
        else if (!object.ReferenceEquals(first, data))
            sameArray = false;
        lastLength = data.Length;
        lastChannels = channels;
        for (int i = 0; i < data.Length; ++i)
            data[i] *= 0.5f;
        ++blocks;
    }

    public static string State()
    {
        return blocks + " " + lastLength + " " + lastChannels + " " + sameArray;
    }

    public static void Clear()
    {
        blocks = 0;
        lastLength = 0;
        lastChannels = 0;
        sameArray = true;
        first = null;
    }
}

// Writes into the block and then throws: the block must stay as it came.
public class AudioFilterThrower : MonoBehaviour
{
    void OnAudioFilterRead(float[] data, int channels)
    {
        for (int i = 0; i < data.Length; ++i)
            data[i] = 9f;
        throw new System.InvalidOperationException("filter broke");
    }
}
