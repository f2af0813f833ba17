Shader "ErrorDirective" {
  SubShader { Pass { } }
  #error this one is broken
}
