using ZentuEngine;

// An image effect on the Eye: the picture as its negative (255 - v per channel).
// Off at the start; the NegativeSwitch on the same camera toggles it with the N key.
public class Negative : MonoBehaviour
{
    const string kShaderText =
        "Shader \"Sample/Negative\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} } " +
        "SubShader { Pass { ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off } " +
        "SetTexture [_MainTex] { combine one - texture, texture } } } }";
    Material material;

    void OnRenderImage(RenderTexture source, RenderTexture destination)
    {
        if (material == null)
            material = new Material(kShaderText);
        Graphics.Blit(source, destination, material);
    }
}
