using ZentuEngine;

// Shows the procedural material's texture at the bottom left of the screen and gives
// its "Color" input a new colour every second; logs when each new texture arrived.
public class Swatch : MonoBehaviour
{
    ProceduralMaterial material;
    float nextChange = 1.0f;
    float askedAt = -1.0f;
    int changes;
    bool shown;

    static readonly Color[] colours = { new Color(0.2f, 0.6f, 1, 1), new Color(0.3f, 1, 0.3f, 1), new Color(1, 0.5f, 0.2f, 1) };

    void Start()
    {
        material = Resources.Load("Materials/Swatch", typeof(ProceduralMaterial)) as ProceduralMaterial;
        if (material == null)
        {
            Debug.Log("Swatch: no procedural material");
            return;
        }
        Color c = material.GetProceduralColor("Color");
        Debug.Log("Swatch: " + material.name + " has " + material.GetProceduralPropertyDescriptions().Length + " inputs, colour "
            + c.r.ToString("0.00") + " " + c.g.ToString("0.00") + " " + c.b.ToString("0.00") + ", seed " + material.GetProceduralFloat("$randomseed"));
    }

    void Update()
    {
        if (material == null)
            return;
        if (!shown && !material.isProcessing && material.mainTexture != null)
        {
            GUITexture picture = GetComponent<GUITexture>();
            picture.texture = material.mainTexture;
            picture.color = new Color(0.5f, 0.5f, 0.5f, 1);
            picture.pixelInset = new Rect(10, 10, 96, 96);
            shown = true;
            Debug.Log("Swatch: the generated texture (" + material.mainTexture.width + " x " + material.mainTexture.height + ") shows at the bottom left");
        }
        if (askedAt >= 0 && !material.isProcessing)
        {
            Debug.Log("Swatch: new texture " + changes + " arrived " + (Time.time - askedAt).ToString("0.00") + " s after the request");
            askedAt = -1.0f;
        }
        if (Time.time >= nextChange)
        {
            nextChange += 1.0f;
            material.SetProceduralColor("Color", colours[changes % colours.Length]);
            material.RebuildTextures();
            ++changes;
            askedAt = Time.time;
        }
    }
}
