Shader "Nature/Tree Sway" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
    _Cutoff ("Cutoff", Float) = 0.5
  }
  // A terrain's mesh tree: scaled by "_Scale", bent by the wind's "_TerrainEngineBendTree"
  // more the higher a vertex stands, squashed towards its plane across the cross-fade.
  SubShader {
    Tags { "RenderType" = "Opaque" }
    Pass {
      Tags { "LightMode" = "Vertex" }
      Program "vp" {
        SubProgram "opengl " {
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _TerrainEngineBendTree;
uniform vec4 _Scale;
uniform vec4 _SquashPlaneNormal;
uniform float _SquashAmount;
uniform vec4 _Color;
uniform sampler2D _MainTex;
varying vec2 uv;
varying vec3 primary;
#ifdef VERTEX
void main() {
  vec4 v = vec4(gl_Vertex.xyz * _Scale.xyz, 1.0);
  vec3 bent = (_TerrainEngineBendTree * vec4(v.xyz, 0.0)).xyz;
  float weight = clamp(gl_Vertex.y * 0.25, 0.0, 1.0);
  v.xyz = mix(v.xyz, bent, weight);
  float side = dot(_SquashPlaneNormal.xyz, v.xyz) + _SquashPlaneNormal.w;
  v.xyz -= _SquashPlaneNormal.xyz * side * (1.0 - _SquashAmount);
  gl_Position = gl_ModelViewProjectionMatrix * v;
  vec3 n = normalize(gl_NormalMatrix * gl_Normal);
  float light = 0.55 + 0.45 * max(0.0, n.y);
  primary = _Color.rgb * light;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
void main() {
  vec4 tex = texture2D(_MainTex, uv);
  gl_FragColor = vec4(tex.rgb * primary, 1.0);
}
#endif
"
        }
      }
    }
  }
  // Without programs: a plain lit tree.
  SubShader {
    Pass {
      Material { Diffuse [_Color] Ambient [_Color] }
      Lighting On
      SetTexture [_MainTex] { Combine texture * primary DOUBLE }
    }
  }
  Dependency "BillboardShader" = "Hidden/Nature/Tree Sway Rendertex"
}
