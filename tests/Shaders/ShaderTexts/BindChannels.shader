Shader "BindChannels" {
  SubShader {
    Pass {
      BindChannels {
        Bind "Vertex", vertex
        Bind "texcoord", texcoord0
        Bind "normal", color
        Bind "tangent", attr15
      }
    }
  }
}
