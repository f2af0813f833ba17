Shader "Unterminated" {
  SubShader {
    Pass { }
