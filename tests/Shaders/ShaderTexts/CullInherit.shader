Shader "CullInherit" {
  SubShader {
    Cull Front
    Pass { }
    Cull Off
    Pass { }
  }
}
