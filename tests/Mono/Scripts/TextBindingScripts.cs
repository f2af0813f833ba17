using System;
using ZentuEngine;

// The text, GUI element and font bindings driven from C#.
public static class TextBindingProbe
{
    public static void SameText(TextMesh mesh)
    {
        mesh.text = "sign";
        mesh.text = "sign";
        mesh.fontSize = 12;
        mesh.fontSize = 12;
    }

    public static string MaterialTwice(GUIText text)
    {
        Material first = text.material;
        Material second = text.material;
        return (first == null ? "null" : first.GetInstanceID().ToString()) + " " + (first == second);
    }

    // Points on the edges of the inset (10, 20, 30, 40): the minimum edges are in, the maximum ones out.
    public static string Hits(GUITexture texture)
    {
        texture.pixelInset = new Rect(10f, 20f, 30f, 40f);
        float[,] points = { { 10f, 30f }, { 39.9f, 30f }, { 40f, 30f }, { 20f, 20f }, { 20f, 60f }, { 9.9f, 30f } };
        string seen = "";
        for (int i = 0; i < points.GetLength(0); ++i)
            seen += (texture.HitTest(new Vector3(points[i, 0], points[i, 1], 0f)) ? "1" : "0");
        Rect r = texture.GetScreenRect();
        return seen + " " + r.x + "," + r.y + "," + r.width + "," + r.height;
    }

    public static string Names(Font font)
    {
        font.fontNames = new string[] { "Box Sans", null };
        string[] names = font.fontNames;
        return names.Length + (names.Length > 0 ? " " + names[0] : "");
    }

    // A font set by a script keeps its ID even once destroyed; reading gives the fallback.
    public static string FontKept(TextMesh mesh, Font font)
    {
        mesh.font = font;
        bool same = mesh.font == font;
        ZentuEngine.Object.DestroyImmediate(font);
        mesh.font = font;
        Font now = mesh.font;
        return same + " " + (now == null ? "none" : now.GetInstanceID() == font.GetInstanceID() ? "dead" : "fallback");
    }
}
