using ZentuEngine;

// Draws a picture frame of GL lines over the Eye's view after it renders: two nested
// rectangles in viewport space, gold and dark brown.
public class Frame : MonoBehaviour
{
    const string kShaderText =
        "Shader \"Sample/Lines\" { SubShader { Pass { BindChannels { Bind \"vertex\", vertex Bind \"color\", color }" +
        " Lighting Off ZWrite Off ZTest Always Cull Off } } }";
    Material lines;

    void Start()
    {
        lines = new Material(kShaderText);
        Debug.Log("Frame: lines through \"" + lines.shader.name + "\", " + lines.passCount + " pass");
    }

    void OnPostRender()
    {
        if (lines == null || !lines.SetPass(0))
            return;
        GL.PushMatrix();
        GL.LoadOrtho();
        GL.Begin(GL.LINES);
        Rectangle(0.03f, new Color(0.95f, 0.8f, 0.2f, 1));
        Rectangle(0.05f, new Color(0.35f, 0.2f, 0.1f, 1));
        GL.End();
        GL.PopMatrix();
    }

    static void Rectangle(float inset, Color color)
    {
        GL.Color(color);
        float a = inset, b = 1.0f - inset;
        GL.Vertex3(a, a, 0); GL.Vertex3(b, a, 0);
        GL.Vertex3(b, a, 0); GL.Vertex3(b, b, 0);
        GL.Vertex3(b, b, 0); GL.Vertex3(a, b, 0);
        GL.Vertex3(a, b, 0); GL.Vertex3(a, a, 0);
    }
}
