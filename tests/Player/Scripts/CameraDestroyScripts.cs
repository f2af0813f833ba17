using ZentuEngine;

// Scripts that destroy the camera "Eye" from inside its own cull or render: from one of
// its messages, a message of an object it sees, an animation event of an Animation that
// the cube's renderer culls, or an image effect. A second camera, "Other", must go on
// rendering in that frame and the next ones.

// On Eye or on the cube: destroys Eye in the callback its route names.
public class DestroyEyeIn : MonoBehaviour
{
    public string route = "OnPreCull";
    public static int destroyedInFrame = -1;

    public static void DestroyEye(string where)
    {
        GameObject eye = GameObject.Find("Eye");
        if (eye == null)
            return;
        Camera current = Camera.current;
        Debug.Log("DestroyEyeIn: " + where + " in frame " + Time.frameCount + ", current camera " + (current != null ? current.name : "none"));
        destroyedInFrame = Time.frameCount;
        DestroyImmediate(eye);
    }

    void Kill(string where)
    {
        if (where == route)
            DestroyEye(where);
    }

    void OnPreCull() { Kill("OnPreCull"); }
    void OnBecameVisible() { Kill("OnBecameVisible"); }
    void OnWillRenderObject() { Kill("OnWillRenderObject"); }
    void OnPreRender() { Kill("OnPreRender"); }
    void OnPostRender() { Kill("OnPostRender"); }
    void OnRenderObject() { Kill("OnRenderObject"); }
    void Hit(string data) { Kill("AnimationEvent"); }
}

// On the cube of the animation route: its Animation is culled by the cube's renderer,
// and the cube starts behind the cameras; half a second in, it is moved into view, so
// that the clip catches up (and fires its event) inside the cull that sees it.
public class ComeIntoViewLater : MonoBehaviour
{
    bool moved;

    void Awake()
    {
        animation.cullingType = AnimationCullingType.BasedOnRenderers;
    }

    void Update()
    {
        if (moved || Time.time < 0.5f)
            return;
        moved = true;
        transform.position = new Vector3(0, 0, 5);
    }
}

// An image effect on Eye that destroys it after drawing.
public class DestroyEyeInImageEffect : MonoBehaviour
{
    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination);
        DestroyEyeIn.DestroyEye("OnRenderImage");
    }
}

// The same after the opaque queues.
public class DestroyEyeInOpaqueImageEffect : MonoBehaviour
{
    [ImageEffectOpaque]
    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        Graphics.Blit(source, destination);
        DestroyEyeIn.DestroyEye("OnRenderImage opaque");
    }
}

// On Other (drawn after Eye): reports rendering in the frame Eye went, then quits a few
// frames later; quits anyway after a while.
public class OtherCameraWatch : MonoBehaviour
{
    int framesAfter = -1;

    void Awake()
    {
        camera.depth = 1;
    }

    void OnPostRender()
    {
        if (DestroyEyeIn.destroyedInFrame < 0 || framesAfter >= 0)
            return;
        framesAfter = 0;
        Debug.Log("OtherCameraWatch: rendered in frame " + Time.frameCount + ", Eye gone in frame " + DestroyEyeIn.destroyedInFrame);
    }

    void Update()
    {
        if (framesAfter >= 0 && ++framesAfter > 3)
        {
            Debug.Log("OtherCameraWatch: still rendering, cameras " + Camera.allCameras.Length);
            Application.Quit();
        }
        else if (Time.time > 8.0f)
        {
            Debug.Log("OtherCameraWatch: Eye was not destroyed");
            Application.Quit();
        }
    }
}
