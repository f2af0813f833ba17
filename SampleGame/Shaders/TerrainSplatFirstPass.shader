Shader "Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass" {
  Properties {
    _Control ("Control (RGBA)", 2D) = "red" {}
    _Splat0 ("Layer 0 (R)", 2D) = "white" {}
    _Splat1 ("Layer 1 (G)", 2D) = "white" {}
    _Splat2 ("Layer 2 (B)", 2D) = "white" {}
    _Splat3 ("Layer 3 (A)", 2D) = "white" {}
    _MainTex ("Base map", 2D) = "white" {}
  }
  SubShader {
    Tags { "SplatCount" = "4" "RenderType" = "Opaque" }
    Pass {
      Tags { "LightMode" = "Vertex" }
      Material {
        Diffuse (1, 1, 1, 1)
        Ambient (1, 1, 1, 1)
      }
      Lighting On
      SetTexture [_MainTex] {
        Combine texture * primary DOUBLE
      }
    }
  }
}
