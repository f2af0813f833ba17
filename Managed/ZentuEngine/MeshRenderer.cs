namespace ZentuEngine
{
    // Draws the mesh of its GameObject's MeshFilter with the renderer's materials.
    public class MeshRenderer : Renderer {}
}
