Shader "LineBreaks" {
  SubShader {
    Pass { }  }

  Bogus
}
