Shader "ErrorUnterminated" {
  SubShader { Pass { } }
}
#error no line break