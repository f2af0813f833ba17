using ZentuEngine;

// Fog switched on from a script, one fog mode a shot: white walls 2, 4 and 7 m away in
// two rows, the top one in the sample's unlit texture shader (its programs on OpenGL),
// the bottom one in a fixed-function pass of the script's own; neither has a fog mode of
// its own. Fog (0.1, 0.3, 0.9), linear from 1 m to 8 m, density 0.2. Shots Fog1.png to
// Fog3.png by mode, and Fog0.png with fog switched off again.
public class FogSnapshot : MonoBehaviour
{
    public static readonly float[] Distances = { 2, 4, 7 };
    int frames;
    float askedAt = -1.0f;

    void Start()
    {
        GameObject eye = new GameObject("Eye");
        Camera camera = eye.AddComponent<Camera>();
        camera.backgroundColor = Color.black;
        camera.fieldOfView = 60;
        // Near the eye, so that a program's fog, taken from its clip-space depth, goes by
        // the same distance as the fixed-function fog.
        camera.nearClipPlane = 0.01f;

        Texture2D white = new Texture2D(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                white.SetPixel(x, y, Color.white);
        white.Apply();
        Shader unlit = Shader.Find("SampleUnlit");
        if (unlit == null)
            Debug.Log("FogSnapshot: no sample shader");
        Material sample = new Material(unlit);
        sample.mainTexture = white;
        Material plain = new Material("Shader \"FogSnapshot/White\" { SubShader { Pass { Lighting Off Color (1, 1, 1, 1) } } }");
        float aspect = (float)Screen.width / Screen.height;
        float tangent = (float)System.Math.Tan(System.Math.PI / 6);
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // Each wall's middle at clip-space x (column - 1) 0.55, y 0.45 or -0.45.
                float d = Distances[column];
                GameObject wall = GameObject.CreatePrimitive(PrimitiveType.Cube);
                wall.transform.position = new Vector3((column - 1) * 0.55f * d * tangent * aspect, (row == 0 ? 0.45f : -0.45f) * d * tangent, d);
                wall.transform.localScale = new Vector3(0.3f * d * tangent, 0.3f * d * tangent, 0.001f);
                wall.renderer.sharedMaterial = row == 0 ? sample : plain;
            }
        RenderSettings.fogColor = new Color(0.1f, 0.3f, 0.9f, 1);
        RenderSettings.fogStartDistance = 1;
        RenderSettings.fogEndDistance = 8;
        RenderSettings.fogDensity = 0.2f;
    }

    void Update()
    {
        ++frames;
        // Mode 1 from frame 3, 2 from 6, 3 from 9, off from 12: each shot two frames later.
        if (frames % 3 == 0 && frames <= 12)
        {
            RenderSettings.fog = frames < 12;
            if (frames < 12)
                RenderSettings.fogMode = frames / 3;
        }
        if (frames % 3 == 2 && frames > 3 && frames <= 14)
        {
            int shot = frames < 14 ? (frames - 2) / 3 : 0;
            Application.CaptureScreenshot("Fog" + shot + ".png");
            Debug.Log("FogSnapshot: shot " + shot + " fog " + RenderSettings.fog + " mode " + RenderSettings.fogMode);
            if (shot == 0)
                askedAt = Time.realtimeSinceStartup;
        }
        if (askedAt >= 0.0f && Time.realtimeSinceStartup - askedAt > 1.0f)
        {
            askedAt = -1.0f;
            Application.Quit();
        }
    }
}
