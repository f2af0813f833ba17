Shader "ProgramBadType" {
  SubShader {
    Pass {
      Program "gp" { SubProgram { "geometry" } }
    }
  }
}
