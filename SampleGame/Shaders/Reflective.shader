Shader "Sample/Reflective/VertexLit" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _ReflectColor ("Reflection Color", Color) = (1, 1, 1, 0.5)
    _MainTex ("Base (RGB) RefStrength (A)", 2D) = "white" {}
    _Cube ("Reflection Cubemap", Cube) = "_Skybox" { TexGen CubeReflect }
  }
  SubShader {
    LOD 150
    Tags { "RenderType" = "Opaque" }
    UsePass "Sample/VertexLit/BASE"
    Pass {
      Name "REFLECT"
      Tags { "LightMode" = "Always" }
      Blend SrcAlpha One
      ZWrite Off
      SetTexture [_Cube] { constantColor [_ReflectColor] combine texture * constant }
      SetTexture [_MainTex] { combine previous, previous * texture alpha }
    }
    GrabPass { "_ReflectionGrab" }
  }
  Fallback "Sample/VertexLit"
}
