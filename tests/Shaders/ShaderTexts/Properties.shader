Shader "Properties" {
  Properties {
    _Color ("Main Color", Color) = (1, 0.5, 0.25, 1)
    _Tint ("Tint", Vector) = (1, 2, 3, 4)
    _Vec3 ("Three", Float) = (1, 2, 3)
    _Shininess ("Shininess", Range (0.01, 1)) = 0.5
    _Scale ("Scale", Float) = -.5
    _Bump ("Bump", 2D) = "bump" { TexGen CubeReflect Matrix [_BumpMatrix] LightmapMode }
    _Cube ("Cube", Cube) = "" {}
  }
  SubShader { Pass { } }
}
