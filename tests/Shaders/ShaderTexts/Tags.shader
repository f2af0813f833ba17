Shader "Tags" {
  SubShader {
    Tags { "Queue" = "Geometry" RenderType = Opaque }
    Pass { Tags { "queue" = "Overlay" "LightMode" = "Vertex" "LightMode" = "Always" } }
  }
}
