using ZentuEngine;

// Fields a clip's curves animate: after a few frames it reports what they hold.
public class CurveFields : MonoBehaviour
{
    public float f;
    public bool b;
    public bool b2 = true;
    public int i;
    int frames;

    void Update()
    {
        if (++frames != 4)
            return;
        Debug.Log("CurveFields " + name + ": f " + f.ToString("0.00") + " b " + b + " b2 " + b2 + " i " + i + " x " + transform.localPosition.x.ToString("0.0"));
        Application.Quit();
    }
}

// Makes the clip for its own CurveFields at run time (SetCurve with the script's type),
// on an Animation it adds, and plays it.
public class CurveFieldsClipMaker : MonoBehaviour
{
    void Start()
    {
        AnimationClip clip = new AnimationClip();
        clip.wrapMode = WrapMode.ClampForever;
        clip.SetCurve("", typeof(Transform), "localPosition.x", Constant(2));
        clip.SetCurve("", typeof(CurveFields), "f", Constant(0.75f));
        clip.SetCurve("", typeof(CurveFields), "b", Constant(0.0011f));
        clip.SetCurve("", typeof(CurveFields), "b2", Constant(0.0009f));
        clip.SetCurve("", typeof(CurveFields), "i", Constant(5));
        Animation animation = (Animation)gameObject.AddComponent(typeof(Animation));
        animation.AddClip(clip, "fields");
        animation.Play("fields");
    }

    static AnimationCurve Constant(float value)
    {
        return new AnimationCurve(new Keyframe(0, value), new Keyframe(1, value));
    }
}
