Shader "TwoBlanks" {
  SubShader {
    Pass {
      SetTexture [_MainTex] { combine previous  alpha }
    }
  }
}
