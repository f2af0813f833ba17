Shader "GrabUsePass" {
  SubShader {
    GrabPass { "_GrabTexture" Name "grab me" Tags { "LightMode" = "Always" } Tags { "lightmode" = "Vertex" } }
    UsePass "Other/BASE"
    Pass { }
  }
}
