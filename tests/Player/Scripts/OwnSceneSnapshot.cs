using ZentuEngine;

// A scene made whole by script: two cameras side by side, each in its own viewport and
// clear colour; a cube in a texture of 100 x 60 texels (not a power of two); a mesh
// drawn for one frame at a time through Graphics.DrawMesh; a pane whose GrabPass turns
// the picture behind it to its negative; a TextMesh in the built-in font; a GUITexture
// at its default colour. One screenshot ("Scene.png") of a later frame, then it quits.
public class OwnSceneSnapshot : MonoBehaviour
{
    int frames;
    float askedAt = -1.0f;
    Mesh cube;
    Material drawn;

    const string Unlit =
        "Shader \"Test/Unlit\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } " +
        "SubShader { Pass { Lighting Off SetTexture [_MainTex] { combine texture } } } }";
    const string Tinted =
        "Shader \"Test/Tinted\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } " +
        "SubShader { Pass { Lighting Off Color [_Color] } } }";
    const string Negative =
        "Shader \"Test/Negative\" { SubShader { Tags { \"Queue\" = \"Transparent\" } GrabPass { } " +
        "Pass { Lighting Off ZWrite Off SetTexture [_GrabTexture] { combine one - texture } } } }";

    static Camera MakeCamera(string name, Rect viewport, Color clear, float depth)
    {
        GameObject eye = new GameObject(name);
        eye.transform.position = new Vector3(0f, 0f, -4f);
        Camera camera = eye.AddComponent<Camera>();
        camera.rect = viewport;
        camera.backgroundColor = clear;
        camera.clearFlags = 2;   // solid colour
        camera.depth = depth;
        camera.fieldOfView = 40f;
        return camera;
    }

    void Start()
    {
        MakeCamera("Left", new Rect(0f, 0f, 0.5f, 1f), new Color(0.1f, 0.15f, 0.4f, 1f), 0f);
        Camera right = MakeCamera("Right", new Rect(0.5f, 0f, 0.5f, 1f), new Color(0.35f, 0.1f, 0.1f, 1f), 1f);
        right.gameObject.AddComponent<GUILayer>();

        Texture2D checker = new Texture2D(100, 60);
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                checker.SetPixel(x, y, ((x / 10) + (y / 10)) % 2 == 0 ? new Color(1f, 0.9f, 0.2f, 1f) : new Color(0.1f, 0.5f, 0.2f, 1f));
        checker.filterMode = FilterMode.Point;
        checker.Apply();

        GameObject box = GameObject.CreatePrimitive(PrimitiveType.Cube);
        box.transform.position = new Vector3(-0.6f, 0.2f, 0f);
        box.transform.rotation = Quaternion.Euler(20f, 35f, 0f);
        Debug.Log("OwnSceneSnapshot: primitive " + box.GetComponent<MeshFilter>().sharedMesh.name + " " + box.GetComponent<MeshFilter>().sharedMesh.vertexCount
            + " " + box.renderer.sharedMaterial.name);
        Material boxMaterial = new Material(Unlit);
        boxMaterial.mainTexture = checker;
        box.renderer.sharedMaterial = boxMaterial;
        cube = box.GetComponent<MeshFilter>().sharedMesh;

        drawn = new Material(Tinted);
        drawn.color = new Color(0.2f, 0.8f, 1f, 1f);

        GameObject pane = GameObject.CreatePrimitive(PrimitiveType.Cube);
        pane.transform.position = new Vector3(-0.2f, 0.4f, -1.5f);
        pane.transform.localScale = new Vector3(0.5f, 0.5f, 0.05f);
        pane.renderer.sharedMaterial = new Material(Negative);

        GameObject words = new GameObject("Words");
        words.transform.position = new Vector3(0f, -0.8f, 0f);
        TextMesh text = words.AddComponent<TextMesh>();
        words.AddComponent<MeshRenderer>();
        text.anchor = TextAnchor.MiddleCenter;
        text.characterSize = 0.1f;
        text.text = "Zentu";
        if (text.font != null)
            words.renderer.sharedMaterial = text.font.material;

        Texture2D swatch = new Texture2D(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                swatch.SetPixel(x, y, new Color(0.9f, 0.3f, 0.6f, 1f));
        swatch.Apply(false);
        GameObject badge = new GameObject("Badge");
        badge.transform.position = new Vector3(0f, 0f, 0f);
        badge.transform.localScale = Vector3.zero;
        GUITexture picture = badge.AddComponent<GUITexture>();
        picture.texture = swatch;
        picture.pixelInset = new Rect(6f, 6f, 24f, 24f);
        Debug.Log("OwnSceneSnapshot: made, font " + (text.font != null) + ", GUITexture colour " + picture.color);
    }

    void Update()
    {
        Graphics.DrawMesh(cube, new Vector3(0.9f, -0.1f, 0.5f), Quaternion.Euler(0f, 45f, 30f), drawn, 0);
        ++frames;
        if (frames == 10)
        {
            Application.CaptureScreenshot("Scene.png");
            askedAt = Time.realtimeSinceStartup;
        }
        else if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Debug.Log("OwnSceneSnapshot: quitting");
            Application.Quit();
        }
    }
}

// Counts the GUI's Layout and Repaint events of each of the first frames, logs them,
// then quits.
public class RepaintCounter : MonoBehaviour
{
    int[] layouts = new int[4];
    int[] repaints = new int[4];

    void OnGUI()
    {
        int frame = Time.frameCount;
        if (frame < 1 || frame > 3)
            return;
        if (Event.current.type == EventType.Layout)
            ++layouts[frame];
        else if (Event.current.type == EventType.Repaint)
            ++repaints[frame];
    }

    void Update()
    {
        if (Time.frameCount == 5)
        {
            for (int frame = 1; frame <= 3; ++frame)
                Debug.Log("RepaintCounter: frame " + frame + " layouts " + layouts[frame] + " repaints " + repaints[frame]);
            Application.Quit();
        }
    }
}

// Asks for the webcam and leaves the player's dialog up; one screenshot ("Auth.png") of
// a later frame, then it denies the request itself and quits.
public class AuthorizationSnapshot : MonoBehaviour
{
    int frames;
    float askedAt = -1.0f;

    void Start()
    {
        Application.RequestUserAuthorization(UserAuthorization.WebCam);
    }

    void Update()
    {
        ++frames;
        if (frames == 10)
        {
            Application.CaptureScreenshot("Auth.png");
            askedAt = Time.realtimeSinceStartup;
        }
        else if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Application.ReplyToUserAuthorizationRequest(false);
            Debug.Log("AuthorizationSnapshot: webcam " + Application.HasUserAuthorization(UserAuthorization.WebCam));
            Application.Quit();
        }
    }
}

// Asks for another window size; in the next frame's Update the camera's rectangle and
// the screen tell of the same size.
public class ResolutionSwitchProbe : MonoBehaviour
{
    int askedIn = -1;

    void Update()
    {
        if (askedIn < 0)
        {
            if (Time.frameCount >= 2)
            {
                Screen.SetResolution(200, 150, false);
                askedIn = Time.frameCount;
            }
            return;
        }
        if (Time.frameCount != askedIn + 1)
            return;
        Rect seen = GameObject.Find("Eye").GetComponent<Camera>().pixelRect;
        Debug.Log("ResolutionSwitchProbe: screen " + Screen.width + "x" + Screen.height + ", camera " + seen.width + "x" + seen.height);
        Application.Quit();
    }
}
