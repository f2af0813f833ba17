using ZentuEngine;

// In the tower: plants grass around the keep and a small wood of the tree model on the
// hills through the terrain bindings; a second later adds one more tree and paints a
// patch of earth, and logs the "OnTerrainChanged" flags each change sends.
public class Forester : MonoBehaviour
{
    public GameObject terrain;
    public GameObject model;
    TerrainData data;
    float startedAt;
    bool added;

    void Start()
    {
        startedAt = Time.time;
        TerrainCollider collider = terrain != null ? terrain.GetComponent(typeof(TerrainCollider)) as TerrainCollider : null;
        data = collider != null ? collider.terrainData : null;
        if (data == null)
        {
            Debug.Log("Forester: no terrain data");
            return;
        }
        data.AddUser(gameObject);

        Texture2D blade = new Texture2D(8, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                bool leaf = System.Math.Abs(x - 3.5f) < 3.5f - y * 0.4f;
                blade.SetPixel(x, y, leaf ? new Color(0.45f, 0.8f, 0.3f, 1) : new Color(0, 0, 0, 0));
            }
        blade.Apply();
        DetailPrototype grass = new DetailPrototype();
        grass.prototypeTexture = blade;
        grass.renderMode = DetailRenderMode.Grass;
        grass.minWidth = 0.4f;
        grass.maxWidth = 0.7f;
        grass.minHeight = 0.4f;
        grass.maxHeight = 0.8f;
        data.detailPrototypes = new DetailPrototype[] { grass };
        data.SetDetailResolution(64, 16);
        int[,] counts = new int[64, 64];
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                counts[y, x] = data.GetSteepness(x / 63.0f, y / 63.0f) < 20 ? 2 : 0;
        data.SetDetailLayer(0, 0, 0, counts);

        TreePrototype kind = new TreePrototype();
        kind.prefab = model;
        kind.bendFactor = 1;
        data.treePrototypes = new TreePrototype[] { kind };
        TreeInstance[] wood = new TreeInstance[12];
        for (int i = 0; i < wood.Length; ++i)
        {
            float angle = i * 0.52f;
            wood[i].position = new Vector3(0.5f + (float)System.Math.Cos(angle) * (0.2f + 0.02f * (i % 3)), 0, 0.62f + (float)System.Math.Sin(angle) * 0.12f);
            wood[i].widthScale = 0.8f + 0.05f * (i % 4);
            wood[i].heightScale = 0.8f + 0.1f * (i % 3);
            wood[i].color = new Color32(255, 255, 255, 255);
            wood[i].lightmapColor = new Color32(255, 255, 255, 255);
        }
        data.treeInstances = wood;
        data.RecalculateTreePositions();
        Debug.Log("Forester: " + data.treeInstances.Length + " trees, grass at " + data.detailResolution + " cells a side");
    }

    void Update()
    {
        if (added || data == null || Time.time - startedAt < 1.0f)
            return;
        added = true;
        TreeInstance tree = new TreeInstance();
        tree.position = new Vector3(0.56f, 0, 0.5f);
        tree.widthScale = 1.2f;
        tree.heightScale = 1.3f;
        tree.color = new Color32(255, 255, 255, 255);
        tree.lightmapColor = new Color32(255, 255, 255, 255);
        data.AddTree(ref tree);
        float[,,] earth = new float[4, 4, data.alphamapLayers];
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                earth[y, x, data.alphamapLayers - 1] = 1;
        data.SetAlphamaps(data.alphamapResolution / 2, data.alphamapResolution / 2 + 4, earth);
        Debug.Log("Forester: planted tree " + data.treeInstances.Length + " and painted earth");
    }

    void OnTerrainChanged(int flags)
    {
        Debug.Log("Forester: terrain changed, flags " + flags);
    }
}
