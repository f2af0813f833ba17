using ZentuEngine;

// A TextMesh in the built-in font drawn with the font's own material, as a developer
// first sets it up: white letters filling most of a black view. Logs the material's
// texture, takes one screenshot ("Text.png") of a later frame, then quits.
public class TextMeshSnapshot : MonoBehaviour
{
    readonly ShotThenQuit shot = new ShotThenQuit("Text.png");

    void Start()
    {
        GameObject eye = new GameObject("Eye");
        eye.transform.position = new Vector3(0f, 0f, -10f);
        Camera camera = eye.AddComponent<Camera>();
        camera.clearFlags = 2;   // a solid colour
        camera.backgroundColor = new Color(0f, 0f, 0f, 1f);
        camera.orthographic = true;
        camera.orthographicSize = 1f;

        GameObject words = new GameObject("Words");
        TextMesh text = words.AddComponent<TextMesh>();
        words.AddComponent<MeshRenderer>();
        text.anchor = TextAnchor.MiddleCenter;
        text.characterSize = 0.5f;
        text.text = "Hello";
        Font font = text.font;
        Texture texture = font != null && font.material != null ? font.material.mainTexture : null;
        if (font != null)
            words.renderer.sharedMaterial = font.material;
        Debug.Log("TextMeshSnapshot: font material texture " + (texture != null ? texture.name : "none"));
    }

    void Update() { shot.Update(); }
}
