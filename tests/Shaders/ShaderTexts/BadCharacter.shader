Shader "BadCharacter" {
  SubShader { Pass { ZWrite On; } }
}
