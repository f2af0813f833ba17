using System.Collections.Generic;
using ZentuEngine;

// Event functions that change the animation firing them: they destroy their own object
// or its Animation, take the playing clip away and give it back, or add events to the
// clip that fires. A judge reports what is left after a while and quits.

// Event "Hit": destroys the game object (what = object) or only its Animation.
public class DestroyInEvent : MonoBehaviour
{
    public string what = "object";

    void Hit(string data)
    {
        Debug.Log("DestroyInEvent " + name + ": " + data);
        if (what == "object")
            DestroyImmediate(gameObject);
        else
            DestroyImmediate(GetComponent(typeof(Animation)));
    }
}

// Event "Hit": removes the clip that plays (by name or by clip) and adds it again under
// its name, or only adds it again over the playing state; the state handed in is then gone.
public class ReplaceClipInEvent : MonoBehaviour
{
    public string how = "name";
    int hits;

    void Hit(AnimationEvent e)
    {
        Animation animation = (Animation)GetComponent(typeof(Animation));
        AnimationState state = e.animationState;
        string stateName = state.name;
        AnimationClip clip = state.clip;
        ++hits;
        if (how == "name")
            animation.RemoveClip(stateName);
        else if (how == "clip")
            animation.RemoveClip(clip);
        if (how != "add")
            Debug.Log("ReplaceClipInEvent " + name + ": removed, clips " + animation.GetClipCount());
        animation.AddClip(clip, stateName);
        Debug.Log("ReplaceClipInEvent " + name + ": " + how + " at " + e.time.ToString("0.0") + ", state kept " + (e.animationState != null)
            + ", clips " + animation.GetClipCount() + ", playing " + animation.isPlaying);
    }

    public string Report()
    {
        Animation animation = (Animation)GetComponent(typeof(Animation));
        return name + " hits " + hits + " playing " + animation.isPlaying;
    }
}

// Event "Hit" (first on its object): on its first call adds enough events to move the
// clip's records, behind the one firing (earlier, at the same time) and after it.
public class GrowEventsInEvent : MonoBehaviour
{
    public int count = 12;
    bool grown;

    void Hit(AnimationEvent e)
    {
        if (grown)
            return;
        grown = true;
        AnimationClip clip = e.animationState.clip;
        for (int i = 0; i < count; ++i)
        {
            clip.AddEvent(MakeEvent(e.time - 0.1f, "early"));
            clip.AddEvent(MakeEvent(e.time, "same"));
            clip.AddEvent(MakeEvent(e.time + 0.1f, "later"));
        }
        Debug.Log("GrowEventsInEvent " + name + ": added to " + e.animationState.name + " at " + e.time.ToString("0.0") + " from " + e.data);
    }

    static AnimationEvent MakeEvent(float time, string data)
    {
        AnimationEvent added = new AnimationEvent();
        added.time = time;
        added.functionName = "Hit";
        added.data = data;
        return added;
    }
}

// Event "Hit" (second on its object): the string each event carries, in order, runs of
// one text written once with their length.
public class EchoEventData : MonoBehaviour
{
    List<string> seen = new List<string>();

    void Hit(string data)
    {
        seen.Add(data);
    }

    public string Report()
    {
        var runs = new System.Text.StringBuilder();
        for (int i = 0; i < seen.Count;)
        {
            int j = i;
            while (j < seen.Count && seen[j] == seen[i])
                ++j;
            runs.Append(runs.Length == 0 ? "" : " ").Append(seen[i]).Append(j - i > 1 ? "*" + (j - i) : "");
            i = j;
        }
        return name + ": " + runs;
    }
}

// A field a clip animates; the Animation wakes the script after writing it, and its
// OnValidate destroys the object.
public class DestroyInValidate : MonoBehaviour
{
    public float level;

    void OnValidate()
    {
        Debug.Log("DestroyInValidate " + name + ": level " + level.ToString("0.0"));
        DestroyImmediate(gameObject);
    }
}

// Waits until every animation had time for its events, reports, and quits.
public class AnimationEventJudge : MonoBehaviour
{
    public float seconds = 1.6f;
    bool done;

    void Update()
    {
        if (done || Time.time < seconds)
            return;
        done = true;
        foreach (string objectName in new string[] {"DestroyLoop", "DestroyOnce", "DropAnimationLoop", "DropAnimationOnce", "DestroyInValidate"})
        {
            GameObject found = GameObject.Find(objectName);
            Debug.Log("AnimationEventJudge: " + objectName + (found == null ? " gone" : " kept, animation " + (found.GetComponent(typeof(Animation)) != null)));
        }
        foreach (ReplaceClipInEvent replacer in (ReplaceClipInEvent[])FindObjectsOfType(typeof(ReplaceClipInEvent)))
            Debug.Log("AnimationEventJudge: " + replacer.Report());
        foreach (EchoEventData echo in (EchoEventData[])FindObjectsOfType(typeof(EchoEventData)))
            Debug.Log("AnimationEventJudge: " + echo.Report());
        Application.Quit();
    }
}
