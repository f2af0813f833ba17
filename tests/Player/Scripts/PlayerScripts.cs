using ZentuEngine;

// Scripts of the fixture games the end-to-end tests run the player on.

// Quits by itself after a few frames.
public class QuitAfterFrames : MonoBehaviour
{
    int frames;

    void Update()
    {
        if (++frames != 5)
            return;
        Debug.Log("QuitAfterFrames: quitting");
        Application.Quit();
    }

    void OnApplicationQuit()
    {
        Debug.Log("QuitAfterFrames: OnApplicationQuit");
    }
}

// Refuses the first quit, accepts the second.
public class CancelQuitOnce : MonoBehaviour
{
    int quits;

    void Start()
    {
        Debug.Log("CancelQuitOnce: running");
    }

    void OnApplicationQuit()
    {
        if (++quits == 1)
        {
            Debug.Log("CancelQuitOnce: cancelled");
            Application.CancelQuit();
        }
        else
        {
            Debug.Log("CancelQuitOnce: accepted");
        }
    }
}

// Counts its runs in the preferences, keeps a float and a text beside, and quits.
public class PrefsCounter : MonoBehaviour
{
    void Start()
    {
        int runs = PlayerPrefs.GetInt("runs", 0) + 1;
        Debug.Log("PrefsCounter: run " + runs + ", float " + PlayerPrefs.GetFloat("half", -1.0f).ToString("0.0")
            + ", text [" + PlayerPrefs.GetString("text", "none") + "], float of an int " + PlayerPrefs.GetFloat("runs", -2.0f).ToString("0.0"));
        PlayerPrefs.SetInt("runs", runs);
        PlayerPrefs.SetFloat("half", 0.5f);
        PlayerPrefs.SetString("text", "kept");
        PlayerPrefs.Save();
        Application.Quit();
    }
}

// Level 0: loads level 1 by its index on the third frame.
public class LoadSecondLevelByIndex : MonoBehaviour
{
    int frames;

    void Update()
    {
        if (++frames != 3)
            return;
        Debug.Log("LoadSecondLevelByIndex: from level " + Application.loadedLevel + " of " + Application.levelCount
            + ", unknown name gives " + (Application.LoadLevelAsync("Nowhere") == null ? "null" : "an operation"));
        Application.LoadLevel(1);
    }
}

// Level 1: says where it is and quits.
public class ReportLevelAndQuit : MonoBehaviour
{
    void Start()
    {
        Debug.Log("ReportLevelAndQuit: level " + Application.loadedLevel + " '" + Application.loadedLevelName + "', " + name + " at " + transform.position);
        Application.Quit();
    }
}

// Level 0: keeps its GameObject, loads level 1 in the background with the activation
// held for a few frames, then lets it go and reports from the next level.
public class KeepAcrossLevels : MonoBehaviour
{
    int frames;
    int heldFrames;
    AsyncOperation load;

    void Awake()
    {
        Object.DontDestroyOnLoad(gameObject);
    }

    void Update()
    {
        ++frames;
        if (frames == 2)
        {
            load = Application.LoadLevelAsync(1);
            load.allowSceneActivation = false;
            Debug.Log("KeepAcrossLevels: activation allowed " + load.allowSceneActivation);
            return;
        }
        if (load == null || !load.allowSceneActivation && ++heldFrames < 30)
            return;
        if (!load.allowSceneActivation)
        {
            Debug.Log("KeepAcrossLevels: held in level " + Application.loadedLevel + ", done " + load.isDone
                + ", progress " + load.progress.ToString("0.0"));
            load.allowSceneActivation = true;
        }
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Log("KeepAcrossLevels: " + name + " survived into level " + level + " '" + Application.loadedLevelName
            + "', done " + load.isDone);
    }
}

// Level 1: reports whether the kept object made it over and quits.
public class ReportKeptAndQuit : MonoBehaviour
{
    void Start()
    {
        KeepAcrossLevels kept = (KeepAcrossLevels)Object.FindObjectOfType(typeof(KeepAcrossLevels));
        Debug.Log("ReportKeptAndQuit: level " + Application.loadedLevel + ", kept " + (kept != null ? kept.name : "none"));
        Application.Quit();
    }
}

// Says it runs, then quits by itself two seconds of real time later.
public class RunTwoSecondsThenQuit : MonoBehaviour
{
    System.Diagnostics.Stopwatch clock = System.Diagnostics.Stopwatch.StartNew();
    bool done;

    void Start()
    {
        Debug.Log("RunTwoSecondsThenQuit: running");
    }

    void Update()
    {
        if (done || clock.ElapsedMilliseconds < 2000)
            return;
        done = true;
        Debug.Log("RunTwoSecondsThenQuit: still running, quitting");
        Application.Quit();
    }
}

// Opens the bundle the build tool wrote, from its file, and reads its main asset.
public class OpenBuiltBundleFromFile : MonoBehaviour
{
    void Start()
    {
        AssetBundle bundle = AssetBundle.CreateFromFile(Application.dataPath + "/Bundles/postcard.zentu3d");
        TextAsset text = bundle != null ? bundle.mainAsset as TextAsset : null;
        Debug.Log("OpenBuiltBundleFromFile: " + (bundle == null ? "no bundle" : text == null ? "no text" : "[" + text.text + "]"));
        Application.Quit();
    }
}

// Reads a file of its data folder through a file:// URL made from the folder's path.
public class ReadOwnFileByUrl : MonoBehaviour
{
    System.Collections.IEnumerator Start()
    {
        WWW www = new WWW("file://" + Application.dataPath + "/note.txt");
        yield return www;
        Debug.Log("ReadOwnFileByUrl: error [" + www.error + "] text [" + www.text + "]");
        Application.Quit();
    }
}

public enum TypedMode { First, Second, Third }

[System.Serializable]
public class TypedSettings
{
    public float rate = -1;
    public string label = "default";
    public Vector3 where;
}

// Fields of every kind the scene description can give a value; logs what it read.
public class TypedFields : MonoBehaviour
{
    public int count = -1;
    public float speed = -1;
    public bool flag;
    public TypedMode mode;
    public Vector3 offset;
    public Color tint;
    public GameObject target;
    public Transform targetTransform;
    public int[] steps;
    public System.Collections.Generic.List<string> names;
    public Vector3[] points;
    public GameObject[] others;
    public TypedSettings settings;
    public string untouched = "script default";

    void Start()
    {
        string stepsText = steps == null ? "null" : string.Join(",", System.Array.ConvertAll(steps, s => s.ToString()));
        string namesText = names == null ? "null" : string.Join(",", names.ToArray());
        string othersText = others == null ? "null" : string.Join(",", System.Array.ConvertAll(others, o => o == null ? "null" : o.name));
        Debug.Log("TypedFields: count " + count + ", speed " + speed.ToString("0.00") + ", flag " + flag + ", mode " + mode
            + ", offset " + offset + ", tint " + tint.r.ToString("0.0") + " " + tint.g.ToString("0.0") + " " + tint.b.ToString("0.0") + " " + tint.a.ToString("0.0") + ", target " + (target == null ? "null" : target.name)
            + ", targetTransform at " + (targetTransform == null ? "null" : targetTransform.position.ToString())
            + ", steps " + stepsText + ", names " + namesText + ", points " + (points == null ? "null" : points.Length + " last " + points[points.Length - 1])
            + ", others " + othersText
            + ", settings " + (settings == null ? "null" : settings.rate.ToString("0.00") + " [" + settings.label + "] " + settings.where)
            + ", untouched [" + untouched + "]");
        Application.Quit();
    }
}

// Asks for the webcam, answers the request itself a few frames later (no dialog is
// shown in batch mode) and reports what its waiting coroutine saw.
public class AnswerOwnAuthorization : MonoBehaviour
{
    int frames;

    System.Collections.IEnumerator Start()
    {
        AsyncOperation request = Application.RequestUserAuthorization(UserAuthorization.WebCam);
        yield return request;
        Debug.Log("AnswerOwnAuthorization: resumed, done " + request.isDone + ", webcam " + Application.HasUserAuthorization(UserAuthorization.WebCam)
            + ", microphone " + Application.HasUserAuthorization(UserAuthorization.Microphone));
        Application.Quit();
    }

    void Update()
    {
        if (++frames == 3)
            Application.ReplyToUserAuthorizationRequest(true);
    }
}

// Reaches the quality levels, the game clock and the bundle operations from a script.
public class BindingsProbe : MonoBehaviour
{
    System.Collections.IEnumerator Start()
    {
        Debug.Log("BindingsProbe: quality levels " + string.Join(",", QualitySettings.names));
        QualitySettings.currentLevel = 1;
        QualitySettings.pixelLightCount = 7;
        Debug.Log("BindingsProbe: quality now " + QualitySettings.GetQualityLevel() + " with " + QualitySettings.pixelLightCount + " pixel lights");

        byte[] bytes = System.IO.File.ReadAllBytes(Application.dataPath + "/Bundles/postcard.zentu3d");
        AssetBundleCreateRequest created = AssetBundle.CreateFromMemory(bytes);
        yield return created;
        AssetBundle bundle = created.assetBundle;
        Debug.Log("BindingsProbe: from memory " + (bundle == null ? "no bundle" : "a bundle"));
        if (bundle != null)
        {
            AssetBundleRequest loading = bundle.LoadAsync("postcard", typeof(TextAsset));
            yield return loading;
            TextAsset text = loading.asset as TextAsset;
            Debug.Log("BindingsProbe: loaded async [" + (text == null ? "nothing" : text.text) + "]");
        }

        Time.captureFramerate = 10;
        int first = Time.frameCount;
        yield return null;
        yield return null;
        yield return null;
        Debug.Log("BindingsProbe: frames " + (Time.frameCount - first) + ", capture " + Time.captureFramerate + ", delta " + Time.deltaTime.ToString("0.00")
            + ", level time lag " + (Time.time - Time.timeSinceLevelLoad).ToString("0.00"));
        Time.timeScale = -0.5f;
        Debug.Log("BindingsProbe: time scale " + Time.timeScale.ToString("0.0"));
        Application.Quit();
    }
}

// Logs the folders Application names, and whether the persistent and cache folders exist.
public class ReportFolders : MonoBehaviour
{
    void Start()
    {
        Debug.Log("ReportFolders: data [" + Application.dataPath + "]");
        Debug.Log("ReportFolders: streaming [" + Application.streamingAssetsPath + "]");
        Debug.Log("ReportFolders: persistent [" + Application.persistentDataPath + "] exists " + System.IO.Directory.Exists(Application.persistentDataPath));
        Debug.Log("ReportFolders: cache [" + Application.temporaryCachePath + "] exists " + System.IO.Directory.Exists(Application.temporaryCachePath));
        Application.Quit();
    }
}

// Slides along the x axis and quits after a while (the sound tests hear it pass).
public class SlideThenQuit : MonoBehaviour
{
    public float speed = 4.0f;
    public float seconds = 2.5f;

    void Update()
    {
        transform.Translate(new Vector3(speed * Time.deltaTime, 0, 0), Space.World);
        if (Time.time > seconds)
            Application.Quit();
    }
}

// Homes in on a point and a heading the way a game's follow camera does, over the
// frame's time step (50 frames a second), then reports where it came to rest and quits.
public class HomeIn : MonoBehaviour
{
    Vector3 velocity;
    float yaw, yawVelocity;
    int frames;

    void Start()
    {
        Time.captureFramerate = 50;
        transform.position = Vector3.zero;
        transform.rotation = Quaternion.identity;
    }

    void Update()
    {
        transform.position = Vector3.SmoothDamp(transform.position, new Vector3(3, 0, 4), ref velocity, 0.2f);
        transform.rotation = Quaternion.RotateTowards(transform.rotation, Quaternion.Euler(0, 90, 0), 180 * Time.deltaTime);
        yaw = Mathf.SmoothDampAngle(yaw, -90, ref yawVelocity, 0.2f, 720);
        if (++frames < 150)
            return;
        Debug.Log("HomeIn: at " + transform.position + " facing " + transform.rotation * Vector3.forward + " yaw " + Mathf.RoundToInt(yaw) +
            " still " + (velocity.magnitude < 0.001f && Mathf.Abs(yawVelocity) < 0.01f));
        Application.Quit();
    }
}

// A box, a button and a text field in the game's skin; one screenshot ("GUI.png") of a
// later frame, then quits.
public class SkinnedGUISnapshot : MonoBehaviour
{
    int frames;
    string text = "Field";
    float askedAt = -1.0f;

    void Update()
    {
        ++frames;
        if (frames == 10)
        {
            Application.CaptureScreenshot("GUI.png");
            askedAt = Time.realtimeSinceStartup;
        }
        else if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Debug.Log("SkinnedGUISnapshot: quitting");
            Application.Quit();
        }
    }

    void OnGUI()
    {
        // Clear of the window's middle, where the pointer may be: no control shows hover.
        GUI.Box(new Rect(8f, 8f, 110f, 112f), "Box");
        GUI.Button(new Rect(16f, 36f, 94f, 30f), "Button");
        text = GUI.TextField(new Rect(16f, 80f, 94f, 24f), text);
    }
}

// One screenshot of the 10th frame under the file name, then a quit a second after it
// was asked for: called from a snapshot script's Update.
public class ShotThenQuit
{
    readonly string file;
    int frames;
    float askedAt = -1.0f;

    public ShotThenQuit(string file) { this.file = file; }

    public void Update()
    {
        ++frames;
        if (frames == 10)
        {
            Application.CaptureScreenshot(file);
            askedAt = Time.realtimeSinceStartup;
        }
        else if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Application.Quit();
        }
    }
}

// Two toggles in the game's skin, one off ("Sound" at (12, 12)) and one on ("Music" at
// (12, 40)), each 100 x 20; one screenshot ("GUI.png") of a later frame, then quits.
public class SkinnedToggleSnapshot : MonoBehaviour
{
    readonly ShotThenQuit shot = new ShotThenQuit("GUI.png");
    bool sound;
    bool music = true;

    void Update() { shot.Update(); }

    void OnGUI()
    {
        // Clear of the window's middle, where the pointer may be: no control shows hover.
        sound = GUI.Toggle(new Rect(12f, 12f, 100f, 20f), sound, "Sound");
        music = GUI.Toggle(new Rect(12f, 40f, 100f, 20f), music, "Music");
    }
}

// A laid-out scroll view scrolled part way down its lines and a text area of several
// lines, in the game's skin; one screenshot ("GUI.png") of a later frame, then quits.
public class ScrollAreaGUISnapshot : MonoBehaviour
{
    readonly ShotThenQuit shot = new ShotThenQuit("GUI.png");
    Vector2 scroll = new Vector2(0f, 24f);
    string text = "A text area\nkeeps its lines and wraps the long ones.";

    void Start()
    {
        GUIStyle hint = GUI.skin.FindStyle("Hint");
        Debug.Log("ScrollAreaGUISnapshot: custom styles " + (GUI.skin.customStyles != null ? GUI.skin.customStyles.Length : -1) +
            ", hint " + (hint != null && hint.wordWrap) + ", thumbs " + (GUI.skin.horizontalScrollbarThumb != null && GUI.skin.verticalScrollbarThumb != null));
    }

    void Update() { shot.Update(); }

    void OnGUI()
    {
        GUILayout.BeginArea(new Rect(6f, 6f, 118f, 116f));
        GUILayout.Label("Lines", "hint");
        scroll = GUILayout.BeginScrollView(scroll, GUILayout.Height(84f));
        for (int i = 1; i <= 6; ++i)
            GUILayout.Label("Line " + i + " of six");
        GUILayout.EndScrollView();
        GUILayout.EndArea();
        text = GUI.TextArea(new Rect(132f, 8f, 116f, 112f), text);
    }
}

// Collects in Start: the collector must stop every thread attached to the runtime.
public class CollectInStart : MonoBehaviour
{
    void Start()
    {
        System.GC.Collect();
        Debug.Log("CollectInStart: collected, generation " + System.GC.MaxGeneration);
        Application.Quit();
    }
}

// Allocates about a megabyte a frame, so the runtime collects by itself many times.
public class AllocateEveryFrame : MonoBehaviour
{
    int frames;
    byte[] kept;

    void Update()
    {
        kept = new byte[1024 * 1024];
        kept[frames % kept.Length] = 1;
        if (++frames != 600)
            return;
        Debug.Log("AllocateEveryFrame: 600 frames, collections " + System.GC.CollectionCount(0));
        Application.Quit();
    }
}

// Added at run time by AddScriptComponents.
public class AddedLater : MonoBehaviour
{
    public int number = 7;

    void Start()
    {
        Debug.Log("AddedLater: started on " + gameObject.name + " with " + number);
    }
}

[RequireComponent(typeof(AddedLater))]
public class NeedsAddedLater : MonoBehaviour
{
}

public class MadeByName : ScriptableObject
{
    public int value = 3;
}

// Adds script components by type and by name, and makes a ScriptableObject no scene names.
public class AddScriptComponents : MonoBehaviour
{
    int frames;

    void Start()
    {
        AddedLater byType = gameObject.AddComponent<AddedLater>();
        Debug.Log("AddScriptComponents: by type " + (byType == null ? "null" : byType.GetType().Name + " " + byType.number));
        GameObject other = new GameObject("Other");
        Component byName = other.AddComponent("AddedLater");
        Debug.Log("AddScriptComponents: by name " + (byName == null ? "null" : byName.GetType().Name));
        GameObject third = new GameObject("Third");
        third.AddComponent<NeedsAddedLater>();
        Debug.Log("AddScriptComponents: required " + (third.GetComponent<AddedLater>() == null ? "missing" : "added"));
        MadeByName made = ScriptableObject.CreateInstance<MadeByName>();
        MadeByName madeByName = (MadeByName)ScriptableObject.CreateInstance("MadeByName");
        Debug.Log("AddScriptComponents: scriptable " + (made == null ? "null" : made.value.ToString()) + " " + (madeByName == null ? "null" : madeByName.value.ToString()));
    }

    void Update()
    {
        if (++frames == 3)
            Application.Quit();
    }
}

// A button a test clicks with the display's own pointer: each press is logged with where
// the GUI saw it; the run ends after two presses or 20 seconds.
public class ClickCounter : MonoBehaviour
{
    int frames;
    int presses;

    void Update()
    {
        if (++frames == 5)
            Debug.Log("ClickCounter: running");
        if (presses >= 2 || Time.realtimeSinceStartup > 20.0f)
            Application.Quit();
    }

    void OnGUI()
    {
        Event e = Event.current;
        if (e != null && e.type == EventType.MouseDown)
            Debug.Log("ClickCounter: down at " + e.mousePosition.x.ToString("0") + "," + e.mousePosition.y.ToString("0"));
        if (GUI.Button(new Rect(40f, 40f, 120f, 40f), "Press"))
            Debug.Log("ClickCounter: pressed " + (++presses));
    }
}

// Level 0: loads level 1 in the background and, every frame until it is done, makes
// garbage and collects, so the collector stops the loading thread while it makes
// the next level's behaviours.
public class LoadWhileCollecting : MonoBehaviour
{
    public static int fullCollectionsSeen = -1;
    AsyncOperation load;
    byte[] garbage;

    void Update()
    {
        if (load == null)
            load = Application.LoadLevelAsync(1);
        garbage = new byte[256 * 1024];
        garbage[garbage.Length - 1] = 1;
        System.GC.Collect();
        fullCollectionsSeen = System.GC.CollectionCount(System.GC.MaxGeneration);
    }
}

// Level 1: many of these, read on the loading thread; the last one to start reports.
public class LoadedWithFields : MonoBehaviour
{
    public int count = -1;
    public string label = "default";
    public int[] steps;
    static int started;

    void Start()
    {
        if (count != 42 || label != "far" || steps == null || steps.Length != 3 || steps[2] != 3)
            Debug.Log("LoadedWithFields: " + name + " read " + count + " [" + label + "]");
        if (++started != 20)
            return;
        int after = System.GC.CollectionCount(System.GC.MaxGeneration) - LoadWhileCollecting.fullCollectionsSeen;
        Debug.Log("LoadedWithFields: 20 started, collected after the load " + (after > 0 ? "yes" : "no")
            + ", the loader collected " + (LoadWhileCollecting.fullCollectionsSeen > 0 ? "yes" : "no"));
        Application.Quit();
    }
}

// A white square turned on black, shot plain ("Plain.png") and then at twice the size
// ("Super.png"); quits once both are written.
public class SuperSizedSnapshot : MonoBehaviour
{
    int frames;
    float askedAt = -1.0f;

    const string Flat =
        "Shader \"Test/Flat\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } " +
        "SubShader { Pass { Lighting Off Color [_Color] } } }";

    void Start()
    {
        GameObject eye = new GameObject("Eye");
        eye.transform.position = new Vector3(0f, 0f, -4f);
        Camera camera = eye.AddComponent<Camera>();
        camera.backgroundColor = Color.black;
        camera.clearFlags = 2;   // solid colour
        GameObject square = GameObject.CreatePrimitive(PrimitiveType.Cube);
        square.transform.rotation = Quaternion.Euler(0f, 0f, 23f);
        square.transform.localScale = new Vector3(1.5f, 1.5f, 0.1f);
        square.renderer.sharedMaterial = new Material(Flat);
    }

    void Update()
    {
        ++frames;
        if (frames == 10)
            Application.CaptureScreenshot("Plain.png");
        else if (frames == 12)
        {
            Application.CaptureScreenshot("Super.png", 2);
            askedAt = Time.realtimeSinceStartup;
        }
        else if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Application.Quit();
        }
    }
}

// Immediate quads a camera's script draws after its render, in five columns: unlit in
// the vertex colour (1, 0.5, 0) by a pass that binds no channels, then by one that binds
// the colour; then two texture stages (the texel (0.8, 0.6, 0.4) times the vertex colour
// 0.5, plus the constant (0.2, 0.1, 0.1)) by such passes; last, vertices given no colour
// by a pass of colour (0, 0, 1). Shot, then the player ends.
public class ImmediateColourSnapshot : MonoBehaviour
{
    int frames;
    float askedAt = -1.0f;

    void Start()
    {
        GameObject eye = new GameObject("Eye");
        Camera camera = eye.AddComponent<Camera>();
        camera.backgroundColor = Color.black;
        camera.clearFlags = 2;   // solid colour
        eye.AddComponent<ImmediateColourQuads>();
    }

    void Update()
    {
        ++frames;
        if (frames == 10)
        {
            Application.CaptureScreenshot("Immediate.png");
            askedAt = Time.realtimeSinceStartup;
        }
        else if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Application.Quit();
        }
    }
}

public class ImmediateColourQuads : MonoBehaviour
{
    const string State = "Lighting Off ZTest Always ZWrite Off Cull Off ";
    const string Bind = "BindChannels { Bind \"vertex\", vertex Bind \"color\", color Bind \"texcoord\", texcoord } ";
    const string Stages =
        "SetTexture [_MainTex] { combine texture * primary } " +
        "SetTexture [_MainTex] { constantColor (0.2, 0.1, 0.1, 0) combine previous + constant } ";

    Material[] materials;

    static string ShaderText(string name, string pass)
    {
        return "Shader \"Test/" + name + "\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } SubShader { Pass { " + pass + "} } }";
    }

    void Start()
    {
        Texture2D texture = new Texture2D(2, 2, 5, false);
        Color32[] texels = new Color32[4];
        for (int i = 0; i < 4; ++i)
            texels[i] = new Color32(204, 153, 102, 255);
        texture.SetPixels32(texels);
        texture.Apply(false);
        materials = new Material[] {
            new Material(ShaderText("ImmediateUnlit", State)),
            new Material(ShaderText("ImmediateUnlitBound", Bind + State)),
            new Material(ShaderText("ImmediateStages", State + Stages)),
            new Material(ShaderText("ImmediateStagesBound", Bind + State + Stages)),
            new Material(ShaderText("ImmediatePassColour", State + "Color (0, 0, 1, 1) ")),
        };
        foreach (Material material in materials)
            material.mainTexture = texture;
    }

    void OnPostRender()
    {
        GL.PushMatrix();
        GL.LoadOrtho();
        for (int column = 0; column < materials.Length; ++column)
        {
            if (!materials[column].SetPass(0))
            {
                Debug.Log("ImmediateColourQuads: no pass in column " + column);
                continue;
            }
            float left = column / 5.0f, right = (column + 1) / 5.0f;
            GL.Begin(GL.QUADS);
            if (column < 4)
                GL.Color(column < 2 ? new Color(1, 0.5f, 0, 1) : new Color(0.5f, 0.5f, 0.5f, 1));
            GL.TexCoord2(0.5f, 0.5f);
            GL.Vertex3(left, 0, 0);
            GL.Vertex3(left, 1, 0);
            GL.Vertex3(right, 1, 0);
            GL.Vertex3(right, 0, 0);
            GL.End();
        }
        GL.PopMatrix();
    }
}

// Names the main camera and what the scene set on the objects it looks up, then quits.
public class ReportMainCamera : MonoBehaviour
{
    void Start()
    {
        Camera main = Camera.main;
        GameObject player = GameObject.FindWithTag("Player");
        Debug.Log("ReportMainCamera: " + (main != null ? main.name + " tagged " + main.tag + " on layer " + main.gameObject.layer : "none")
            + ", player " + (player != null ? player.name : "none") + ", own tag " + gameObject.tag);
        Application.Quit();
    }
}
