Shader "Sample/Particles/Alpha Blended" {
  Properties {
    _TintColor ("Tint Color", Color) = (0.5, 0.5, 0.5, 0.5)
    _MainTex ("Particle Texture", 2D) = "white" {}
  }
  Category {
    Tags { "Queue" = "Transparent" "IgnoreProjector" = "True" "RenderType" = "Transparent" }
    Blend SrcAlpha OneMinusSrcAlpha
    AlphaTest Greater .01
    ColorMask RGB
    Cull Off Lighting Off ZWrite Off Fog { Color (0, 0, 0, 0) }
    BindChannels {
      Bind "Color", color
      Bind "Vertex", vertex
      Bind "TexCoord", texcoord
    }
    /* Two stages: the tint, then the texture doubled. */
    SubShader {
      Pass {
        SetTexture [_MainTex] { constantColor [_TintColor] combine constant * primary }
        SetTexture [_MainTex] { combine texture * previous DOUBLE }
      }
    }
    SubShader {
      Pass {
        SetTexture [_MainTex] { combine texture * primary }
      }
    }
  }
}
