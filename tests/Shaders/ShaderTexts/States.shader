Shader "States" {
  SubShader {
    Pass {
      Name "base Pass2"
      ZTest LEqual
      ColorMask RGB
      Cull Front
      Blend SrcAlpha OneMinusSrcAlpha
      BlendOp RevSub, Max
      AlphaTest Greater [_Cutoff]
      Lighting On
      ZWrite Off
      SeparateSpecular On
      AlphaToMask True
      ColorMaterial AmbientAndDiffuse
      Color (1, 0, 0)
      Offset -1, -2
      LOD 250.7
    }
    Pass {
      ZTest Off
      ColorMask 0
      Blend One One, Zero SrcColor
      BlendOp Sub
      AlphaTest Less 0.25
      Cull Off
      Color [_Tint]
    }
    Pass {
      Blend DstColor Zero
      Blend Off
      ZTest True
      AlphaTest Off
    }
  }
}
