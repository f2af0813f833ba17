using ZentuEngine;

// Loads the cube the build made, reads its size and bounds, and paints its vertices
// by height: the bottom dark red, the top yellow.
public class MeshPainter : MonoBehaviour
{
    void Start()
    {
        Mesh cube = Resources.Load("Meshes/Cube") as Mesh;
        if (cube == null)
        {
            Debug.Log("MeshPainter: no mesh at \"Meshes/Cube\"");
            return;
        }
        Bounds bounds = cube.bounds;
        Debug.Log("MeshPainter: \"" + cube.name + "\" has " + cube.vertexCount + " vertices, " + (cube.triangles.Length / 3) + " triangles, bounds centre " + bounds.center + " extents " + bounds.extents);
        Vector3[] vertices = cube.vertices;
        Color[] colors = new Color[vertices.Length];
        for (int i = 0; i < vertices.Length; ++i)
        {
            float height = (vertices[i].y - (bounds.center.y - bounds.extents.y)) / (2 * bounds.extents.y);
            colors[i] = new Color(0.5f + 0.5f * height, height, 0, 1);
        }
        cube.colors = colors;
        Color[] painted = cube.colors;
        // Vertex 0 is on the top face, vertex 4 on the bottom one.
        Debug.Log("MeshPainter: painted " + painted.Length + " vertices; a top corner " + Describe(painted[0]) + ", a bottom corner " + Describe(painted[4]));
    }

    static string Describe(Color c)
    {
        return "(" + (int)(c.r * 255 + 0.5f) + ", " + (int)(c.g * 255 + 0.5f) + ", " + (int)(c.b * 255 + 0.5f) + ")";
    }
}
