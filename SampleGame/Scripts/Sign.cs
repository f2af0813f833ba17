using ZentuEngine;

// Serialized public fields: the values it logs come from the scene file, which
// stores a value for each field over the script's own default.
public class Sign : MonoBehaviour
{
    [System.Serializable]
    public class Lettering
    {
        public Color color = new Color(1, 1, 1);
        public float size = 1;
    }

    public string message = "(the script's own default)";
    public int repeats = 1;
    public bool lit;
    public Vector3 facing;
    public Transform pointsAt;
    public string[] directions;
    public Lettering lettering;

    void Start()
    {
        for (int i = 0; i < repeats; ++i)
            Debug.Log("Sign: " + message);
        TextMesh board = GetComponent<TextMesh>();
        if (board != null)
        {
            board.anchor = TextAnchor.LowerCenter;
            board.characterSize = 0.12f;
            board.text = message;
            // The letters are drawn by the renderer beside the text mesh, in the font's material.
            Font font = board.font;
            if (renderer != null && renderer.sharedMaterial == null && font != null)
                renderer.sharedMaterial = font.material;
            Debug.Log("Sign: the text mesh above the signpost reads \"" + board.text + "\" (" + board.text.Length
                + " characters, anchor " + board.anchor + ", size " + board.characterSize.ToString("0.0") + ")");
        }
        Debug.Log("Sign: lit " + lit + ", facing " + facing + ", points at " + (pointsAt == null ? "nothing" : pointsAt.name)
            + ", directions " + (directions == null ? "none" : string.Join(" / ", directions))
            + ", lettering " + (lettering == null ? "none" : "size " + lettering.size.ToString("0.0") + " in "
                + lettering.color.r.ToString("0.0") + " " + lettering.color.g.ToString("0.0") + " " + lettering.color.b.ToString("0.0")));
    }
}
