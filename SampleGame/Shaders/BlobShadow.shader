Shader "Sample/Projector/BlobShadow" {
  Properties {
    _ShadowTex ("Cookie", 2D) = "white" { TexGen ObjectLinear }
  }
  SubShader {
    Tags { "Queue" = "Transparent" }
    Pass {
      ZWrite Off
      Fog { Mode Off }
      ColorMask RGB
      Blend DstColor Zero
      Offset -1, -1
      SetTexture [_ShadowTex] {
        Matrix [_Projector]
        combine texture
      }
    }
  }
}
