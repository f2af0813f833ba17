using System;
using Object = ZentuEngine.Object;
using ZentuEngine;

// Probes of the renderer, mesh filter, camera, GL and Graphics bindings: each takes the
// game object the test made and returns what the script saw, or the exception raised.
public static class GraphicsProbe
{
    public static string Run(string probe, GameObject target)
    {
        return ProbeDispatch.Run(typeof(GraphicsProbe), probe, ": ", target);
    }

    const string kTintText =
        "Shader \"Probe/Tint\" { Properties { _Color (\"Color\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }";

    static string Name(Object o) { return o == null ? "null" : o.name; }

    static string SharedMaterialOfAnEmptyRenderer(GameObject target)
    {
        Renderer renderer = target.renderer;
        string before = Name(renderer.sharedMaterial) + " " + renderer.sharedMaterials.Length;
        Material material = new Material(kTintText);
        material.name = "Tint";
        renderer.sharedMaterial = material;
        return before + " " + renderer.sharedMaterials.Length + " " + Name(renderer.sharedMaterial);
    }

    static string MaterialHandsOutOneInstance(GameObject target)
    {
        Renderer renderer = target.renderer;
        Material shared = new Material(kTintText);
        shared.name = "Tint";
        renderer.sharedMaterial = shared;
        Material first = renderer.material;
        first.color = new Color(1, 0, 0, 1);
        Material second = renderer.material;
        return first.name + " " + (first == second) + " " + (renderer.sharedMaterial == first) + " " + shared.color.g + " " + second.color.g;
    }

    static string MaterialReplacesOnlySlotZero(GameObject target)
    {
        Renderer renderer = target.renderer;
        Material a = new Material(kTintText); a.name = "A";
        Material b = new Material(kTintText); b.name = "B";
        Material c = new Material(kTintText); c.name = "C";
        Material d = new Material(kTintText); d.name = "D";
        renderer.sharedMaterials = new Material[] { a, b, c };
        renderer.material = d;
        Material[] now = renderer.sharedMaterials;
        return now.Length + " " + Name(now[0]) + " " + Name(now[1]) + " " + Name(now[2]);
    }

    static string MaterialsAreAllInstanced(GameObject target)
    {
        Renderer renderer = target.renderer;
        Material a = new Material(kTintText); a.name = "A";
        Material b = new Material(kTintText); b.name = "B";
        renderer.sharedMaterials = new Material[] { a, b };
        Material[] instances = renderer.materials;
        Material[] shared = renderer.sharedMaterials;
        return instances.Length + " " + Name(shared[0]) + " " + Name(shared[1]) + " " + (shared[1] == instances[1]);
    }

    static string DestroyedMaterialIsANullSlot(GameObject target)
    {
        Renderer renderer = target.renderer;
        Material a = new Material(kTintText); a.name = "A";
        Material b = new Material(kTintText); b.name = "B";
        renderer.sharedMaterials = new Material[] { a, b };
        Object.DestroyImmediate(a);
        Material[] shared = renderer.sharedMaterials;
        return shared.Length + " " + Name(shared[0]) + " " + Name(shared[1]);
    }

    static string NullMaterialArray(GameObject target)
    {
        target.renderer.materials = null;
        return "set";
    }

    static string SubsetIndexGrowsTheList(GameObject target)
    {
        Renderer renderer = target.renderer;
        renderer.sharedMaterials = new Material[2];
        renderer.SetSubsetIndex(4, 1);
        renderer.SetSubsetIndex(-1, 1);
        return renderer.sharedMaterials.Length.ToString();
    }

    static string RenderWithoutPass(GameObject target)
    {
        target.renderer.Render(0);
        return "done";
    }

    static string MeshFilterOwnsOneCopy(GameObject target)
    {
        MeshFilter filter = (MeshFilter)target.GetComponent(typeof(MeshFilter));
        Mesh shared = new Mesh();
        shared.name = "Pyramid";
        shared.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
        filter.sharedMesh = shared;
        Mesh first = filter.mesh;
        Mesh second = filter.mesh;
        return first.name + " " + (first == second) + " " + (filter.sharedMesh == first) + " " + first.vertexCount + " " + (shared != first);
    }

    static string MainCamera(GameObject target)
    {
        Camera main = Camera.main;
        return main == null ? "null" : main.gameObject.name + " " + Camera.allCameras.Length;
    }

    static string SetupCurrentEye(GameObject target)
    {
        Camera.SetupCurrent(target.camera);
        return Name(Camera.current);
    }

    static string SetupCurrentNull(GameObject target)
    {
        Camera.SetupCurrent(target.camera);
        string before = Name(Camera.current);
        Camera.SetupCurrent(null);
        return before + " " + Name(Camera.current) + " " + Name(RenderTexture.active);
    }

    static string CameraMatrices(GameObject target)
    {
        Camera camera = target.camera;
        Matrix4x4 m = Matrix4x4.identity;
        m.m03 = 5;
        camera.worldToCameraMatrix = m;
        float set = camera.worldToCameraMatrix.m03;
        camera.ResetWorldToCameraMatrix();
        return set + " " + camera.worldToCameraMatrix.m23 + " " + camera.ScreenPointToRay(new Vector3(100, 50, 0)).direction.z;
    }

    static string CopyFromNothing(GameObject target)
    {
        target.camera.CopyFrom(null);
        return "done";
    }

    static string BadBeginMode(GameObject target)
    {
        GL.Begin(2);
        return "begun";
    }

    static string LinesAndQuads(GameObject target)
    {
        GL.Begin(GL.LINES);
        GL.Vertex3(0, 0, 0);
        GL.Vertex(new Vector3(1, 1, 0));
        GL.End();
        GL.Begin(GL.QUADS);
        GL.End();
        GL.Begin(GL.TRIANGLES);
        GL.End();
        GL.Begin(GL.TRIANGLE_STRIP);
        GL.End();
        GL.MultiTexCoord2(-1, 0, 0);
        GL.MultiTexCoord2(99, 0, 0);
        return "drawn";
    }

    static string ModelViewRoundTrip(GameObject target)
    {
        Matrix4x4 view = Matrix4x4.identity;
        view.m03 = 2;
        GL.modelview = view;
        float set = GL.modelview.m03;
        GL.PushMatrix();
        Matrix4x4 world = Matrix4x4.identity;
        world.m13 = 3;
        GL.MultMatrix(world);
        float multiplied = GL.modelview.m13;
        GL.PopMatrix();
        return set + " " + multiplied + " " + GL.modelview.m13 + " " + GL.modelview.m03;
    }

    static string StackLimits(GameObject target)
    {
        for (int i = 0; i < 16; ++i)
            GL.PushMatrix();
        for (int i = 0; i < 16; ++i)
            GL.PopMatrix();
        return "done";
    }

    static string GPUProjection(GameObject target)
    {
        Matrix4x4 m = Matrix4x4.identity;
        m.m22 = 3; m.m23 = 4;
        Matrix4x4 gpu = GL.GetGPUProjectionMatrix(m, true);
        return gpu.m22 + " " + gpu.m23;
    }

    static string DrawMeshNowWithoutPass(GameObject target)
    {
        Mesh mesh = new Mesh();
        Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity);
        return "done";
    }

    static string DrawMeshNowAfterPass(GameObject target)
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
        mesh.triangles = new int[] { 0, 1, 2 };
        Material material = new Material(kTintText);
        string passed = material.SetPass(0).ToString();
        Graphics.DrawMeshNow(mesh, Matrix4x4.identity, 3);
        Graphics.DrawMeshNow(mesh, Matrix4x4.identity, -2);
        Object.DestroyImmediate(material);
        Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity);
        return passed;
    }

    // A matrix may scale: the mesh is drawn with its normals rescaled.
    static string DrawMeshNowWithAMatrix(GameObject target)
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
        mesh.triangles = new int[] { 0, 1, 2 };
        Material material = new Material(kTintText);
        material.SetPass(0);
        Graphics.DrawMeshNow(mesh, Matrix4x4.identity);
        Object.DestroyImmediate(material);
        Object.DestroyImmediate(mesh);
        return "done";
    }

    static string DrawMeshNowAtAPlace(GameObject target)
    {
        Mesh mesh = new Mesh();
        mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
        mesh.triangles = new int[] { 0, 1, 2 };
        Material material = new Material(kTintText);
        material.SetPass(0);
        Graphics.DrawMeshNow(mesh, Vector3.zero, Quaternion.identity);
        Object.DestroyImmediate(material);
        Object.DestroyImmediate(mesh);
        return "done";
    }

    static string LongAndWideNamesShareIDs(GameObject target)
    {
        string longName = "_" + new string('x', 300);
        Material material = new Material(kTintText);
        material.SetFloat(longName, 2.5f);
        material.SetFloat("_Gl\u00f6ss", 1.5f);
        return material.GetFloat(longName) + " " + material.GetFloat("_Gl\u00f6ss") + " " +
               Shader.PropertyToID(longName) + " " + Shader.PropertyToID("_Gl\u00f6ss") + " " + Shader.PropertyToID("_Short");
    }

    static string NullPropertyName(GameObject target)
    {
        Material material = new Material(kTintText);
        material.SetFloat(null, 1.0f);
        return "set";
    }

    static string Null(object o) { return o == null ? "null" : "array"; }

    static string HugeAndNegativePixelBlocks(GameObject target)
    {
        Texture2D texture = new Texture2D(4, 4, 5, false);
        return Null(texture.GetPixels(0, 0, 65536, 65536)) + " " + Null(texture.GetPixels(0, 0, -1, 4)) + " " +
               texture.GetPixels(0, 0, 0, 4).Length;
    }

    static string Pixels32MipSizes(GameObject target)
    {
        Texture2D texture = new Texture2D(64, 16, 5, true);
        return texture.GetPixels32(5).Length + " " + texture.GetPixels32(7).Length + " " + texture.GetPixels32(40).Length + " " +
               texture.GetPixels32(-1).Length;
    }

    static string ShortPixels32(GameObject target)
    {
        Texture2D texture = new Texture2D(4, 4, 5, false);
        texture.SetPixels32(new Color32[15]);
        texture.SetPixels32(null);
        texture.SetPixels32(new Color32[16], -1);
        Color32[] full = new Color32[16];
        full[5] = new Color32(10, 20, 30, 40);
        texture.SetPixels32(full);
        return texture.GetPixels32(0)[5].g.ToString();
    }

    static string UnreadableTexture(GameObject target)
    {
        Texture2D texture = new Texture2D(4, 4, 5, false);
        texture.name = "Crest";
        texture.Apply(false, true);
        return texture.GetPixel(0, 0).ToString();
    }

    static string NativeIDOfANonPowerOfTwoTexture(GameObject target)
    {
        Texture2D texture = new Texture2D(100, 60, 5, false);
        texture.name = "Uneven";
        texture.Apply();
        return texture.GetNativeTextureID().ToString();
    }

    static string BadTextureSize(GameObject target)
    {
        new Texture2D(-4, 4, 5, false);
        return "made";
    }

    static string CubemapFaces(GameObject target)
    {
        Cubemap cubemap = new Cubemap(8, 5, false);
        cubemap.SetPixel(CubemapFace.NegativeY, 1, 2, new Color(1, 0, 0, 1));
        cubemap.SetPixel(CubemapFace.PositiveX, 1, 2, new Color(0, 1, 0, 1));
        Color[] face = cubemap.GetPixels(CubemapFace.NegativeY);
        return cubemap.format + " " + face.Length + " " + cubemap.GetPixel(CubemapFace.NegativeY, 1, 2).g + " " +
               cubemap.GetPixel(CubemapFace.PositiveX, 1, 2).g + " " + face[2 * 8 + 1].r;
    }

    static string TextureGlobals(GameObject target)
    {
        int savedLimit = Texture.masterTextureLimit, savedAniso = Texture.anisotropicFiltering;
        Texture.masterTextureLimit = 1;
        int limit = QualitySettings.masterTextureLimit;
        Texture.masterTextureLimit = savedLimit;
        QualitySettings.anisotropicFiltering = 2;
        int aniso = Texture.anisotropicFiltering;
        QualitySettings.anisotropicFiltering = savedAniso;
        Texture2D texture = new Texture2D(4, 4, 5, false);
        texture.mipMapBias = 0.5f;
        return limit + " " + aniso + " " + texture.mipMapBias;
    }

    // LOD values and the two values the device reads at a resolution switch.
    static string QualityOfLODsAndScreen(GameObject target)
    {
        QualitySettings.lodBias = 2.5f;
        QualitySettings.maximumLODLevel = 2;
        QualitySettings.vSyncCount = QualitySettings.vSyncCount == 0 ? 1 : 0;
        QualitySettings.antiAliasing = QualitySettings.antiAliasing == 0 ? 4 : 0;
        return QualitySettings.lodBias + " " + QualitySettings.maximumLODLevel;
    }

    static string QualityWithoutLevels(GameObject target)
    {
        QualitySettings.shadowCascades = 4;
        return QualitySettings.shadowCascades + " " + QualitySettings.shadowDistance + " " + QualitySettings.names.Length;
    }

    static string QueuedFrames(GameObject target)
    {
        QualitySettings.maxQueuedFrames = 20;
        int high = QualitySettings.maxQueuedFrames;
        QualitySettings.maxQueuedFrames = -5;
        return high + " " + QualitySettings.maxQueuedFrames;
    }

    static string ScreenState(GameObject target)
    {
        Screen.autorotateToLandscapeLeft = true;
        Screen.autorotateToPortrait = true;
        Screen.autorotateToPortrait = false;
        Screen.sleepTimeout = 30;
        Screen.fullScreen = false;
        Resolution current = Screen.currentResolution;
        return Screen.width + "x" + Screen.height + " " + current.width + "x" + current.height + " " + Screen.resolutions.Length + " " +
               Screen.fullScreen + " " + Screen.autorotateToLandscapeLeft + " " + Screen.autorotateToPortrait + " " + Screen.sleepTimeout + " " + Screen.dpi;
    }

    static string ScreenResolutionRequest(GameObject target)
    {
        Screen.SetResolution(640, 480, true, 60);
        Screen.fullScreen = true;
        return Screen.width + "x" + Screen.height + " " + Screen.fullScreen;
    }

    static string RenderTargetMixes(GameObject target)
    {
        RenderTexture texture = new RenderTexture(16, 16, 16);
        RenderBuffer screen = new RenderBuffer();
        Graphics.SetRenderTarget(texture.colorBuffer, screen);
        Graphics.SetRenderTarget(screen, texture.depthBuffer);
        Graphics.SetRenderTarget(new RenderBuffer[5], screen);
        Graphics.SetRenderTarget(null, screen);
        Graphics.SetRenderTarget(screen, screen);
        RenderBuffer current = Graphics.activeColorBuffer;
        string active = Name(RenderTexture.active) + " " + current.Equals(screen);
        Object.DestroyImmediate(texture);
        return active;
    }

    static string CombineWithNulls(GameObject target)
    {
        Mesh part = new Mesh();
        part.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0) };
        part.triangles = new int[] { 0, 1, 2 };
        Mesh whole = new Mesh();
        whole.CombineMeshes(null);
        CombineInstance[] parts = new CombineInstance[3];
        parts[0].mesh = part; parts[0].transform = Matrix4x4.identity;
        parts[2].mesh = part; parts[2].transform = Matrix4x4.identity;
        whole.CombineMeshes(parts, true, true);
        return whole.vertexCount + " " + whole.triangles.Length;
    }

    static string GlobalTextureSettings(GameObject target)
    {
        Shader.SetGlobalTexGenMode("_NeverSetProbe", 2);
        Shader.SetGlobalTextureMatrixName("_NeverSetProbe", "_ProbeMatrix");
        Texture2D texture = new Texture2D(4, 4, 5, false);
        Shader.SetGlobalTexture("_ProbeGlobal", texture);
        Shader.SetGlobalTexGenMode("_ProbeGlobal", 3);
        try { Shader.SetGlobalTexture("_ProbeGlobal", null); } catch (NullReferenceException) { return "refused"; }
        return "taken";
    }

    static string DisposedDownload(GameObject target)
    {
        System.Collections.Hashtable headers = new System.Collections.Hashtable();
        headers["X-Probe"] = "1";
        headers["X-Split"] = "a\r\nX-Injected: 1";
        WWW www = new WWW("file:///nonexistent/probe.txt", null, headers);
        www.Dispose();
        string error = www.error;
        try { bool done = www.isDone; return "done " + done; }
        catch (NullReferenceException e) { return error + "|" + e.Message; }
    }

    static string TextureTransformsOfAMissingProperty(GameObject target)
    {
        Material material = new Material(kTintText);
        Vector2 scale = material.GetTextureScale("_NoSuchTex"), offset = material.GetTextureOffset("_NoSuchTex"), pivot = material.GetTexturePivot("_NoSuchTex");
        return scale.x + "," + scale.y + " " + offset.x + "," + offset.y + " " + pivot.x + "," + pivot.y;
    }
}
