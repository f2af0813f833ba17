Shader "WarningUnterminated" {
  SubShader { Pass { } }
#warning
}
