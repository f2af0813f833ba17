Shader "ProgramTwice" {
  SubShader {
    Pass {
      Program "vp" { SubProgram { "first" } }
      Program "vp" { SubProgram { "second" } }
    }
  }
}
