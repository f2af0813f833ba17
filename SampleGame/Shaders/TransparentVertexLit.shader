Shader "Sample/Transparent/VertexLit" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB) Trans (A)", 2D) = "white" {}
  }
  Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    ZWrite Off
    Blend SrcAlpha OneMinusSrcAlpha
    ColorMask RGB
    SubShader {
      Pass {
        Material { Diffuse [_Color] Ambient [_Color] }
        Lighting On
        SetTexture [_MainTex] { Combine texture * primary DOUBLE, texture * primary }
      }
    }
  }
}
