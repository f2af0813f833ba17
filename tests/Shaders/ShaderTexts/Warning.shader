Shader "Warning" {
#warning   check this shader
  SubShader { Pass { } }
}
