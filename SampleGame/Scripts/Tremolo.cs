using ZentuEngine;

// Shapes the sound of its object's source: the level swells and fades a few
// times a second (the audio filter callback runs on the mixer's thread).
public class Tremolo : MonoBehaviour
{
    public float rate = 3.0f;
    public float depth = 0.6f;
    double phase;

    void OnAudioFilterRead(float[] data, int channels)
    {
        double step = 2.0 * System.Math.PI * rate / 48000.0;
        for (int i = 0; i < data.Length; i += channels)
        {
            float gain = (float)(1.0 - depth * 0.5 * (1.0 + System.Math.Sin(phase)));
            for (int c = 0; c < channels; ++c)
                data[i + c] *= gain;
            phase += step;
        }
        if (phase > 2.0 * System.Math.PI)
            phase -= 2.0 * System.Math.PI;
    }
}
