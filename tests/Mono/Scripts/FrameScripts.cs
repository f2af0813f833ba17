using ZentuEngine;

// What the frame tests have a script do between the player's frames: queue a mesh for
// the frame's cameras, render a camera now.
public static class FrameProbe
{
    // The mesh at the placement of the given transform, for every camera of the frame.
    public static void DrawMeshAt(Mesh mesh, Material material, Transform placement)
    {
        Graphics.DrawMesh(mesh, placement.localToWorldMatrix, material, 0);
    }

    // The same for the one camera only.
    public static void DrawMeshFor(Mesh mesh, Material material, Transform placement, Camera camera)
    {
        Graphics.DrawMesh(mesh, placement.localToWorldMatrix, material, 0, camera, 0, null);
    }

    public static void RenderNow(Camera camera)
    {
        camera.Render();
    }

    public static string CallsOf(RenderObjectCounter counter)
    {
        return counter.calls.ToString();
    }
}

// Counts the calls it gets after each camera's scene.
public class RenderObjectCounter : MonoBehaviour
{
    public int calls;

    void OnRenderObject()
    {
        ++calls;
    }
}
