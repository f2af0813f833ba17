using ZentuEngine;

// Looks a shader up by name and reads two materials of the scene on Start: one over
// that shader, one whose shader is missing and so draws magenta with the default one.
public class MaterialReporter : MonoBehaviour
{
    void Start()
    {
        Shader diffuse = Shader.Find("Diffuse");
        Debug.Log("MaterialReporter: Shader.Find(\"Diffuse\") is " + (diffuse != null ? "\"" + diffuse.name + "\"" : "not found"));
        Material stone = Resources.Load("Materials/Stone", typeof(Material)) as Material;
        if (stone != null)
        {
            Color c = stone.color;
            Debug.Log("MaterialReporter: material \"" + stone.name + "\" uses \"" + stone.shader.name + "\", colour " + c.r.ToString("F2") + " " +
                      c.g.ToString("F2") + " " + c.b.ToString("F2") + " " + c.a.ToString("F2") + ", render queue " + stone.renderQueue);
            stone.renderQueue = 2450;
            Debug.Log("MaterialReporter: its render queue set by the script is " + stone.renderQueue);
        }
        else
            Debug.Log("MaterialReporter: Resources.Load found no material at \"Materials/Stone\"");
        Material lost = Resources.Load("Materials/Lost", typeof(Material)) as Material;
        if (lost != null)
            Debug.Log("MaterialReporter: material \"" + lost.name + "\" has no shader: it draws with the default shader (supported " +
                      lost.shader.isSupported + ", " + lost.passCount + " pass, magenta)");
        Material made = new Material(diffuse);
        made.color = new Color(0.2f, 0.4f, 0.6f, 1.0f);
        Debug.Log("MaterialReporter: a material made by the script reads back colour " + made.color.b.ToString("F2") + " in blue");
    }
}
