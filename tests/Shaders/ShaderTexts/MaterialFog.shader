Shader "MaterialFog" {
  SubShader {
    Pass {
      Material {
        Diffuse [_Color]
        Ambient (0.5, 0.5, 0.5, 1)
        Specular (1, 1, 1)
        Emission (0, 0, 0, 0)
        Shininess [_Shininess]
      }
      Fog { Mode Linear Color (1, 1, 1, 1) Density 0.5 Range 10, 100 }
    }
    Pass { Fog { Color [_FogTint] } }
    Pass { Fog { Mode Off } }
  }
}
