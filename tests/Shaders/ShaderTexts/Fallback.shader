Shader "Fallback" {
  SubShader { Pass { } }
  Dependency "BaseMap" = "Diffuse"
  Fallback "VertexLit", 2
  Fallback Off
}
