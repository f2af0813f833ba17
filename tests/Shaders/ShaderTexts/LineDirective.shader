Shader "LineDirective" {
#LINE 40
  SubShader { Pass { Bogus } }
}
