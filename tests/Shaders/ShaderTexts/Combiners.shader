Shader "Combiners" {
  SubShader {
    Pass {
      SetTexture [_MainTex]
      SetTexture [_MainTex] { combine texture * primary }
      SetTexture [_MainTex] { combine texture * primary, texture }
      SetTexture [_Detail] { combine previous lerp(texture) primary Double }
      SetTexture [_Extra] { ConstantColor (1, 1, 1, 0.5) combine one - constant + previous alpha Quad, previous Matrix [_ExtraMatrix] }
      SetTexture [_A] { combine texture * primary + previous }
      SetTexture [_B] { combine texture * primary + - previous }
      SetTexture [_C] { combine texture * primary - previous }
      SetTexture [_D] { combine texture dot3 primary }
      SetTexture [_E] { combine texture dot3rgba primary Double }
      SetTexture [_F] { combine texture + - primary, texture - primary alpha }
      SetTexture [_G] { combine constant alpha ConstantColor [_Tint] }
    }
  }
}
