Shader "Category" {
  Category {
    ZWrite Off
    Blend One One
    Tags { "Queue" = "Transparent" }
    SubShader { Pass { } Pass { Cull Off } }
    SubShader { LOD 100 Pass { } }
  }
  SubShader { Pass { } }
}
