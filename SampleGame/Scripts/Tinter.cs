using ZentuEngine;

// Shifts its renderer's colour between white and a warm red, a little each frame: the
// first read of renderer.material gives the renderer its own copy, so the shared
// material stays as it was.
public class Tinter : MonoBehaviour
{
    bool told;

    void Update()
    {
        Material material = renderer.material;
        if (material == null)
            return;
        // By frame, so that a screenshot of a given frame always shows the same colour.
        float t = 0.5f + 0.5f * (float)System.Math.Sin(Time.frameCount * 0.05f);
        material.color = new Color(1.0f, 1.0f - 0.6f * t, 1.0f - 0.8f * t, 1.0f);
        if (!told)
        {
            told = true;
            Debug.Log("Tinter: colouring \"" + material.name + "\" (the shared material keeps its colour)");
        }
    }
}
