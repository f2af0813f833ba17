using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    struct Internal_DrawMeshTRArguments
    {
        public MaterialPropertyBlock properties;
        public Material material;
        public Mesh mesh;
        public Camera camera;
        public int layer;
        public int submeshIndex;
        public Quaternion rotation;
        public Vector3 position;
    }

    [StructLayout(LayoutKind.Sequential)]
    struct Internal_DrawMeshMatrixArguments
    {
        public MaterialPropertyBlock properties;
        public Material material;
        public Mesh mesh;
        public Camera camera;
        public int layer;
        public int submeshIndex;
        public Matrix4x4 matrix;
    }

    [StructLayout(LayoutKind.Sequential)]
    struct InternalDrawTextureArguments
    {
        public Rect screenRect;
        public Texture texture;
        public Rect sourceRect;
        public int leftBorder;
        public int rightBorder;
        public int topBorder;
        public int bottomBorder;
        public Color32 color;
        public Material mat;
    }

    // Drawing from scripts: meshes for this frame's cameras, meshes now with the pass
    // the script set last (Material.SetPass), screen-space textures, the render target.
    public sealed class Graphics
    {
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer)
        {
            DrawMesh(mesh, position, rotation, material, layer, null, 0, null);
        }
        public static void DrawMesh(Mesh mesh, Vector3 position, Quaternion rotation, Material material, int layer, Camera camera, int submeshIndex, MaterialPropertyBlock properties)
        {
            Internal_DrawMeshTRArguments arguments = new Internal_DrawMeshTRArguments();
            arguments.mesh = mesh; arguments.position = position; arguments.rotation = rotation; arguments.material = material;
            arguments.layer = layer; arguments.camera = camera; arguments.submeshIndex = submeshIndex; arguments.properties = properties;
            Internal_DrawMeshTR(ref arguments, true, true);
        }
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer)
        {
            DrawMesh(mesh, matrix, material, layer, null, 0, null);
        }
        public static void DrawMesh(Mesh mesh, Matrix4x4 matrix, Material material, int layer, Camera camera, int submeshIndex, MaterialPropertyBlock properties)
        {
            Internal_DrawMeshMatrixArguments arguments = new Internal_DrawMeshMatrixArguments();
            arguments.mesh = mesh; arguments.matrix = matrix; arguments.material = material;
            arguments.layer = layer; arguments.camera = camera; arguments.submeshIndex = submeshIndex; arguments.properties = properties;
            Internal_DrawMeshMatrix(ref arguments, true, true);
        }
        public static void DrawMeshNow(Mesh mesh, Vector3 position, Quaternion rotation) { INTERNAL_CALL_Internal_DrawMeshNow1(mesh, ref position, ref rotation); }
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix) { INTERNAL_CALL_Internal_DrawMeshNow2(mesh, ref matrix, -1); }
        public static void DrawMeshNow(Mesh mesh, Matrix4x4 matrix, int materialIndex) { INTERNAL_CALL_Internal_DrawMeshNow2(mesh, ref matrix, materialIndex); }

        // The render settings' ambient and these lights as the device's vertex lights.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetupVertexLights(Light[] lights);

        public static void DrawTexture(Rect screenRect, Texture texture) { DrawTexture(screenRect, texture, null); }
        public static void DrawTexture(Rect screenRect, Texture texture, Material mat)
        {
            DrawTexture(screenRect, texture, new Rect(0, 0, 1, 1), 0, 0, 0, 0, new Color(0.5f, 0.5f, 0.5f, 0.5f), mat);
        }
        public static void DrawTexture(Rect screenRect, Texture texture, Rect sourceRect, int leftBorder, int rightBorder, int topBorder, int bottomBorder, Color color, Material mat)
        {
            InternalDrawTextureArguments arguments = new InternalDrawTextureArguments();
            arguments.screenRect = screenRect; arguments.texture = texture; arguments.sourceRect = sourceRect;
            arguments.leftBorder = leftBorder; arguments.rightBorder = rightBorder; arguments.topBorder = topBorder; arguments.bottomBorder = bottomBorder;
            arguments.color = ToColor32(color); arguments.mat = mat;
            DrawTexture(ref arguments);
        }

        static byte ToByte(float v) { return (byte)(Mathf.Clamp01(v) * 255.0f + 0.5f); }
        static Color32 ToColor32(Color c) { return new Color32(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }

        public static void SetRenderTarget(RenderTexture rt) { Internal_SetRT(rt); }
        public static void SetRenderTarget(RenderBuffer colorBuffer, RenderBuffer depthBuffer) { Internal_SetRTBuffer(ref colorBuffer, ref depthBuffer); }
        public static void SetRenderTarget(RenderBuffer[] colorBuffers, RenderBuffer depthBuffer) { Internal_SetRTBuffers(colorBuffers, ref depthBuffer); }
        public static RenderBuffer activeColorBuffer { get { RenderBuffer value; GetActiveColorBuffer(out value); return value; } }
        public static RenderBuffer activeDepthBuffer { get { RenderBuffer value; GetActiveDepthBuffer(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRTBuffer(ref RenderBuffer colorBuffer, ref RenderBuffer depthBuffer);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRTBuffers(RenderBuffer[] colorBuffers, ref RenderBuffer depthBuffer);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetActiveColorBuffer(out RenderBuffer value);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void GetActiveDepthBuffer(out RenderBuffer value);

        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DrawMeshTR(ref Internal_DrawMeshTRArguments arguments, bool castShadows, bool receiveShadows);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_DrawMeshMatrix(ref Internal_DrawMeshMatrixArguments arguments, bool castShadows, bool receiveShadows);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawMeshNow1(Mesh mesh, ref Vector3 position, ref Quaternion rotation);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Internal_DrawMeshNow2(Mesh mesh, ref Matrix4x4 matrix, int materialIndex);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void DrawTexture(ref InternalDrawTextureArguments arguments);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_SetRT(RenderTexture rt);

        // Copies through a material's passes (-1: all of them) onto a full-screen quad; a
        // null destination is the screen. Without a destination the current target is kept.
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void Blit(Texture source, RenderTexture dest);
        public static void Blit(Texture source, RenderTexture dest, Material mat) { Internal_BlitMaterial(source, dest, mat, -1, true); }
        public static void Blit(Texture source, RenderTexture dest, Material mat, int pass) { Internal_BlitMaterial(source, dest, mat, pass, true); }
        public static void Blit(Texture source, Material mat) { Internal_BlitMaterial(source, null, mat, -1, false); }
        public static void Blit(Texture source, Material mat, int pass) { Internal_BlitMaterial(source, null, mat, pass, false); }
        public static void BlitMultiTap(Texture source, RenderTexture dest, Material mat, params Vector2[] offsets) { Internal_BlitMultiTap(source, dest, mat, offsets); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_BlitMaterial(Texture source, RenderTexture dest, Material mat, int pass, bool setRT);
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void Internal_BlitMultiTap(Texture source, RenderTexture dest, Material mat, Vector2[] offsets);
    }
}
