Shader "Comments" { // a comment { with braces
  /* a /* nested
     */ still comment ** /
  */
  SubShader {
    Pass { } /***/ Pass { }
  }
  Bogus
}
