using System;
using ZentuEngine;

// The audio bindings driven from C#: each probe gets the test's source and answers a line.
public static class AudioProbe
{
    public static string Run(string probe, AudioSource source)
    {
        return ProbeDispatch.Run(typeof(AudioProbe), probe, ":", source);
    }

    static AudioClip Ramp(int channels, int frames)
    {
        AudioClip clip = AudioClip.Create("ramp", frames, channels, 48000, false, false);
        float[] data = new float[frames * channels];
        for (int i = 0; i < data.Length; ++i)
            data[i] = (i % 100) / 128.0f;
        clip.SetData(data, 0);
        return clip;
    }

    static string Format(AudioSource source)
    {
        AudioClip clip = Ramp(2, 100);
        return clip.name + " " + clip.channels + " " + clip.frequency + " " + clip.samples + " " + clip.isReadyToPlay;
    }

    // 10 and 11 floats on a stereo clip both ask for 5 frames: the 11th float stays.
    static string StereoFrames(AudioSource source)
    {
        AudioClip clip = Ramp(2, 100);
        string seen = "";
        foreach (int length in new int[] { 10, 11 })
        {
            float[] data = new float[length];
            for (int i = 0; i < length; ++i)
                data[i] = -1f;
            clip.GetData(data, 3);
            seen += (int)Math.Round(data[0] * 128) + "," + (int)Math.Round(data[9] * 128) + "," + data[length - 1] + " ";
        }
        return seen.Trim();
    }

    static int s_ReaderCalls;
    static void FillWithHalf(float[] data)
    {
        ++s_ReaderCalls;
        for (int i = 0; i < data.Length; ++i)
            data[i] = 0.5f;
    }
    static void HeardPosition(int position) {}

    // A clip made with a reader callback holds what the reader wrote.
    static string ReaderFillsTheClip(AudioSource source)
    {
        s_ReaderCalls = 0;
        AudioClip clip = AudioClip.Create("called", 100, 1, 48000, false, false, FillWithHalf, HeardPosition);
        float[] data = new float[4];
        clip.GetData(data, 10);
        return (s_ReaderCalls > 0) + " " + data[0] + " " + data[3];
    }

    static string NoChannels(AudioSource source)
    {
        AudioClip clip = AudioClip.Create("empty", 10, 0, 48000, false, false);
        float[] data = new float[4] { 7f, 7f, 7f, 7f };
        clip.GetData(data, 0);
        clip.SetData(data, 0);
        return data[0] + " " + clip.channels;
    }

    static string PlayLater(AudioSource source)
    {
        source.clip = Ramp(1, 4800);
        source.Play(44100);
        return "played";
    }

    static string PlayNow(AudioSource source)
    {
        source.Stop();
        source.Play();
        return "played";
    }

    static string ClearClip(AudioSource source)
    {
        source.clip = Ramp(1, 480);
        bool had = source.clip != null;
        source.clip = null;
        return had + " " + (source.clip == null);
    }

    static string OneShotNull(AudioSource source)
    {
        source.PlayOneShot(null);
        return "quiet";
    }

    static string OneShotClip(AudioSource source)
    {
        source.PlayOneShot(Ramp(1, 480), 0.5f);
        return "played";
    }

    static string Deprecated(AudioSource source)
    {
        source.minVolume = 0.2f;
        source.maxVolume = 0.9f;
        source.rolloffFactor = 3f;
        return source.minVolume + " " + source.maxVolume + " " + source.rolloffFactor;
    }

    static string Settings(AudioSource source)
    {
        source.volume = 0.25f;
        source.pitch = 1.5f;
        source.loop = true;
        source.priority = 7;
        source.mute = true;
        source.pan = -0.5f;
        source.minDistance = 2f;
        source.maxDistance = 40f;
        source.rolloffMode = AudioRolloffMode.Linear;
        source.velocityUpdateMode = AudioVelocityUpdateMode.Fixed;
        source.playOnAwake = false;
        source.ignoreListenerVolume = true;
        return source.volume + " " + source.pitch + " " + source.loop + " " + source.priority + " " + source.mute + " " +
            source.pan + " " + source.minDistance + " " + source.maxDistance + " " + source.rolloffMode + " " +
            source.velocityUpdateMode + " " + source.playOnAwake + " " + source.ignoreListenerVolume + " " + (source.audio == source) + " " + (source.gameObject.audio == source) + " " + (source.guiText == null);
    }

    static string Rate(AudioSource source)
    {
        return AudioSettings.outputSampleRate.ToString();
    }

    static string SameRate(AudioSource source)
    {
        AudioSettings.outputSampleRate = AudioSettings.outputSampleRate;
        return AudioSettings.outputSampleRate.ToString();
    }

    static string RefusedRate(AudioSource source)
    {
        AudioSettings.outputSampleRate = 1234567;
        return AudioSettings.outputSampleRate.ToString();
    }

    static string NewRate(AudioSource source)
    {
        AudioSettings.outputSampleRate = 44100;
        return AudioSettings.outputSampleRate.ToString();
    }

    static string Buffers(AudioSource source)
    {
        AudioSettings.SetDSPBufferSize(512, 4);
        int length, count;
        AudioSettings.GetDSPBufferSize(out length, out count);
        return length + " " + count;
    }

    static string Listener(AudioSource source)
    {
        AudioListener.volume = 0.5f;
        AudioListener.pause = true;
        bool paused = AudioListener.pause;
        AudioListener.pause = false;
        float[] mix = new float[] { 3f, 3f };
        AudioListener.GetOutputData(mix, 0);
        return AudioListener.volume + " " + paused + " " + AudioListener.pause + " " + mix[0] + " " + Microphone.devices.Length;
    }

    // A 1500 Hz sine on the left (bin 64 of a 2048-frame window at 48 kHz), a constant on the right.
    static string PlayTone(AudioSource source)
    {
        AudioClip clip = AudioClip.Create("tone", 48000, 2, 48000, false, false);
        float[] data = new float[48000 * 2];
        for (int i = 0; i < 48000; ++i)
        {
            data[2 * i] = (float)(0.5 * Math.Sin(2.0 * Math.PI * 1500.0 * i / 48000.0));
            data[2 * i + 1] = -0.25f;
        }
        clip.SetData(data, 0);
        source.clip = clip;
        source.loop = true;
        source.panLevel = 0f;
        source.Play();
        AudioListener.GetOutputData(new float[16], 0);
        return "played";
    }

    // The newest 512 left frames, the newest right frame, a channel the output lacks
    // (over an array holding 3s), a wave longer than the capture keeps, and the spectrum's peak.
    static string HeardMix(AudioSource source)
    {
        float[] left = AudioListener.GetOutputData(512, 0);
        float[] right = AudioListener.GetOutputData(512, 1);
        float[] lacking = new float[] { 3f, 3f, 3f };
        AudioListener.GetOutputData(lacking, 5);
        float[] longer = AudioListener.GetOutputData(16384 + 8, 0);
        float[] spectrum = AudioListener.GetSpectrumData(1024, 0, FFTWindow.BlackmanHarris);
        int peak = 0;
        for (int i = 1; i < spectrum.Length; ++i)
            if (spectrum[i] > spectrum[peak])
                peak = i;
        string[] texts = new string[left.Length];
        for (int i = 0; i < left.Length; ++i)
            texts[i] = left[i].ToString("R");
        return string.Join(",", texts) + ";" + right[511].ToString("R") + ";" + lacking[0] + " " + lacking[2] + ";" +
            longer[7] + " " + (longer[16384 + 7] == left[511]) + ";" + peak;
    }

    // Filters store what they are given; zones clamp; the echo delay is whole milliseconds.
    static string Filters(AudioSource source)
    {
        AudioLowPassFilter low = source.GetComponent<AudioLowPassFilter>();
        AudioHighPassFilter high = source.GetComponent<AudioHighPassFilter>();
        AudioEchoFilter echo = source.GetComponent<AudioEchoFilter>();
        AudioChorusFilter chorus = source.GetComponent<AudioChorusFilter>();
        AudioReverbZone zone = source.GetComponent<AudioReverbZone>();
        low.cutoffFrequency = 50000f;
        low.lowpassResonaceQ = -3f;
        high.highpassResonaceQ = 42f;
        chorus.feedback = 7f;
        string seen = low.cutoffFrequency + " " + low.lowpassResonaceQ + " " + high.highpassResonaceQ + " " + chorus.feedback;
        foreach (float delay in new float[] { 500.7f, -4f, float.NaN, 1e12f })
        {
            echo.delay = delay;
            seen += " " + echo.delay;
        }
        zone.reverbPreset = AudioReverbPreset.User;
        zone.room = 500;
        seen += " " + zone.room;
        zone.reflectionsDelay = 0.05f;
        seen += " " + zone.reflectionsDelay;
        zone.reflectionsDelay = 0.5f;
        seen += " " + zone.reflectionsDelay;
        return seen;
    }

    static string DestroyedFilter(AudioSource source)
    {
        AudioLowPassFilter low = source.GetComponent<AudioLowPassFilter>();
        ZentuEngine.Object.DestroyImmediate(low);
        low.cutoffFrequency = 10f;
        return "set";
    }
}
