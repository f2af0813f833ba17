Shader "Shadowed Diffuse" {
  Properties {
    _Color ("Main Color", Color) = (1, 1, 1, 1)
    _MainTex ("Base (RGB)", 2D) = "white" {}
  }
  // Per-pixel shadows of the main directional light, read from the screen-space
  // shadow texture; lit per vertex as the vertex-lit Diffuse is, so both look alike.
  // Direct3D 9: the same passes as shader model 3 assembly (the shadows of added spot and
  // point lights have no variants here). The shadow map is a depth texture that compares as it is sampled; screen
  // textures are read at vPos, their rows turned over for the back buffer.
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    Pass {
      Name "FORWARD"
      Tags { "LightMode" = "ForwardBase" }
      Program "vp" {
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          Matrix 0 [glstate_matrix_mvp]
          Matrix 4 [_Object2World]
          Vector 8 [_WorldSpaceLightPos0]
          Vector 9 [_LightColor0]
          Vector 10 [_Color]
          Vector 11 [glstate_lightmodel_ambient]
          "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
def c20, 0, 1, 0, 0
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp3 r0.x, v1, c4
dp3 r0.y, v1, c5
dp3 r0.z, v1, c6
nrm r1.xyz, r0
dp3 r2.x, r1, c8
max r2.x, r2.x, c20.x
mul r3.xyz, c9, r2.x
mul o3.xyz, r3, c10
mul o2.xyz, c10, c11
mov o1.xy, v2
"
        }
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_SCREEN" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          Matrix 0 [glstate_matrix_mvp]
          Matrix 4 [_Object2World]
          Vector 8 [_WorldSpaceLightPos0]
          Vector 9 [_LightColor0]
          Vector 10 [_Color]
          Vector 11 [glstate_lightmodel_ambient]
          "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
def c20, 0, 1, 0, 0
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp3 r0.x, v1, c4
dp3 r0.y, v1, c5
dp3 r0.z, v1, c6
nrm r1.xyz, r0
dp3 r2.x, r1, c8
max r2.x, r2.x, c20.x
mul r3.xyz, c9, r2.x
mul o3.xyz, r3, c10
mul o2.xyz, c10, c11
mov o1.xy, v2
"
        }
      }
      Program "fp" {
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_OFF" }
          Vector 0 [_Color]
          SetTexture 0 [_MainTex] 2D
          "ps_3_0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl_2d s0
def c2, 2, 0, 0, 0
texld r0, v0, s0
add_sat r1.xyz, v1, v2
mul r1.xyz, r0, r1
mul_sat r1.xyz, r1, c2.x
mul r1.w, r0.w, c0.w
mov oC0, r1
"
        }
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_SCREEN" }
          Vector 0 [_Color]
          Vector 1 [_ScreenParams]
          Vector 3 [_ProjectionParams]
          SetTexture 0 [_MainTex] 2D
          SetTexture 1 [_ShadowMapTexture] 2D
          "ps_3_0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2.xyz
dcl vPos.xy
dcl_2d s0
dcl_2d s1
def c2, 2, 0.5, 0, 0
// The screen's shadow at this pixel's centre; a render texture's rows run from the
// bottom (drawn with the projection turned over, _ProjectionParams.x -1), the back
// buffer's from the top.
add r2.xy, vPos, c2.y
rcp r3.x, c1.x
rcp r3.y, c1.y
mul r2.xy, r2, r3
add r2.y, r2.y, -c2.y
mad r2.y, r2.y, -c3.x, c2.y
texld r2, r2, s1
texld r0, v0, s0
mad_sat r1.xyz, v2, r2.x, v1
mul r1.xyz, r0, r1
mul_sat r1.xyz, r1, c2.x
mul r1.w, r0.w, c0.w
mov oC0, r1
"
        }
      }
    }
    Pass {
      Name "FORWARD"
      Tags { "LightMode" = "ForwardAdd" }
      ZWrite Off Blend One One Fog { Color (0, 0, 0, 0) }
      Program "vp" {
        SubProgram "d3d9 " {
          Keywords { "POINT" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          Matrix 0 [glstate_matrix_mvp]
          Matrix 4 [_Object2World]
          "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp3 o2.x, v1, c4
dp3 o2.y, v1, c5
dp3 o2.z, v1, c6
dp4 o3.x, v0, c4
dp4 o3.y, v0, c5
dp4 o3.z, v0, c6
dp4 o3.w, v0, c7
mov o1.xy, v2
"
        }
        SubProgram "d3d9 " {
          Keywords { "SPOT" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          Matrix 0 [glstate_matrix_mvp]
          Matrix 4 [_Object2World]
          "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp3 o2.x, v1, c4
dp3 o2.y, v1, c5
dp3 o2.z, v1, c6
dp4 o3.x, v0, c4
dp4 o3.y, v0, c5
dp4 o3.z, v0, c6
dp4 o3.w, v0, c7
mov o1.xy, v2
"
        }
        SubProgram "d3d9 " {
          Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          Matrix 0 [glstate_matrix_mvp]
          Matrix 4 [_Object2World]
          "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp3 o2.x, v1, c4
dp3 o2.y, v1, c5
dp3 o2.z, v1, c6
dp4 o3.x, v0, c4
dp4 o3.y, v0, c5
dp4 o3.z, v0, c6
dp4 o3.w, v0, c7
mov o1.xy, v2
"
        }
        SubProgram "d3d9 " {
          Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          Matrix 0 [glstate_matrix_mvp]
          Matrix 4 [_Object2World]
          "vs_3_0
dcl_position v0
dcl_normal v1
dcl_texcoord0 v2
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dcl_texcoord2 o3
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp3 o2.x, v1, c4
dp3 o2.y, v1, c5
dp3 o2.z, v1, c6
dp4 o3.x, v0, c4
dp4 o3.y, v0, c5
dp4 o3.z, v0, c6
dp4 o3.w, v0, c7
mov o1.xy, v2
"
        }
      }
      Program "fp" {
        SubProgram "d3d9 " {
          Keywords { "POINT" "SHADOWS_OFF" }
          Matrix 0 [_LightMatrix0]
          Vector 4 [_WorldSpaceLightPos0]
          Vector 5 [_LightColor0]
          Vector 6 [_Color]
          SetTexture 0 [_MainTex] 2D
          "ps_3_0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2
dcl_2d s0
def c8, 2, 0, 1, 0
// Towards the light, both directions normalized.
mad r0.xyz, -v2, c4.w, c4
nrm r1.xyz, r0
nrm r2.xyz, v1
dp3 r0.x, r2, r1
max r0.x, r0.x, c8.y
// Light space over the range: 1 at the light, 0 at its range.
dp4 r3.x, v2, c0
dp4 r3.y, v2, c1
dp4 r3.z, v2, c2
dp3 r3.x, r3, r3
add_sat r0.y, c8.z, -r3.x
mul r0.x, r0.x, r0.y
mul r1.xyz, c6, c5
mul r1.xyz, r1, r0.x
texld r2, v0, s0
mul r1.xyz, r1, r2
mul_sat r1.xyz, r1, c8.x
mov r1.w, c8.y
mov oC0, r1
"
        }
        SubProgram "d3d9 " {
          Keywords { "SPOT" "SHADOWS_OFF" }
          Matrix 0 [_LightMatrix0]
          Vector 4 [_WorldSpaceLightPos0]
          Vector 5 [_LightColor0]
          Vector 6 [_Color]
          SetTexture 0 [_MainTex] 2D
          "ps_3_0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2
dcl_2d s0
def c8, 2, 0, 1, 0
def c9, -20, 10, 3, -2
// Towards the light, both directions normalized.
mad r0.xyz, -v2, c4.w, c4
nrm r1.xyz, r0
nrm r2.xyz, v1
dp3 r0.x, r2, r1
max r0.x, r0.x, c8.y
// Inside the cone where the projected light coordinate is within 0.5 of its axis
// (a smooth step from 0.5 to 0.45), times the fall-off over the range.
dp4 r3.x, v2, c0
dp4 r3.y, v2, c1
dp4 r3.z, v2, c2
dp4 r3.w, v2, c3
rcp r4.x, r3.w
mul r4.xy, r3, r4.x
mul r4.z, r4.x, r4.x
mad r4.z, r4.y, r4.y, r4.z
rsq r4.z, r4.z
rcp r4.z, r4.z
mad_sat r4.z, r4.z, c9.x, c9.y
mul r4.w, r4.z, r4.z
mad r5.x, r4.z, c9.w, c9.z
mul r4.w, r4.w, r5.x
cmp r4.w, -r3.w, c8.y, r4.w
dp3 r3.x, r3, r3
add_sat r0.y, c8.z, -r3.x
mul r0.y, r0.y, r4.w
mul r0.x, r0.x, r0.y
mul r1.xyz, c6, c5
mul r1.xyz, r1, r0.x
texld r2, v0, s0
mul r1.xyz, r1, r2
mul_sat r1.xyz, r1, c8.x
mov r1.w, c8.y
mov oC0, r1
"
        }
        SubProgram "d3d9 " {
          Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
          Matrix 0 [_LightMatrix0]
          Vector 4 [_WorldSpaceLightPos0]
          Vector 5 [_LightColor0]
          Vector 6 [_Color]
          SetTexture 0 [_MainTex] 2D
          "ps_3_0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2
dcl_2d s0
def c8, 2, 0, 1, 0
// Towards the light, both directions normalized.
mad r0.xyz, -v2, c4.w, c4
nrm r1.xyz, r0
nrm r2.xyz, v1
dp3 r0.x, r2, r1
max r0.x, r0.x, c8.y
mov r0.y, c8.z
mul r0.x, r0.x, r0.y
mul r1.xyz, c6, c5
mul r1.xyz, r1, r0.x
texld r2, v0, s0
mul r1.xyz, r1, r2
mul_sat r1.xyz, r1, c8.x
mov r1.w, c8.y
mov oC0, r1
"
        }
        SubProgram "d3d9 " {
          Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
          Matrix 0 [_LightMatrix0]
          Vector 4 [_WorldSpaceLightPos0]
          Vector 5 [_LightColor0]
          Vector 6 [_Color]
          Vector 7 [_ScreenParams]
          Vector 9 [_ProjectionParams]
          SetTexture 0 [_MainTex] 2D
          SetTexture 1 [_ShadowMapTexture] 2D
          "ps_3_0
dcl_texcoord0 v0.xy
dcl_texcoord1 v1.xyz
dcl_texcoord2 v2
dcl vPos.xy
dcl_2d s0
dcl_2d s1
def c8, 2, 0, 1, 0.5
// Towards the light, both directions normalized.
mad r0.xyz, -v2, c4.w, c4
nrm r1.xyz, r0
nrm r2.xyz, v1
dp3 r0.x, r2, r1
max r0.x, r0.x, c8.y
// The screen's shadow at this pixel's centre (rows as in the base pass).
add r3.xy, vPos, c8.w
rcp r4.x, c7.x
rcp r4.y, c7.y
mul r3.xy, r3, r4
add r3.y, r3.y, -c8.w
mad r3.y, r3.y, -c9.x, c8.w
texld r3, r3, s1
mov r0.y, r3.x
mul r0.x, r0.x, r0.y
mul r1.xyz, c6, c5
mul r1.xyz, r1, r0.x
texld r2, v0, s0
mul r1.xyz, r1, r2
mul_sat r1.xyz, r1, c8.x
mov r1.w, c8.y
mov oC0, r1
"
        }
      }
    }
    Pass {
      Name "SHADOWCASTER"
      Tags { "LightMode" = "ShadowCaster" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual Cull Off
      Offset 1, 1
      Program "vp" {
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_DEPTH" }
          Bind "vertex" Vertex
          Matrix 0 [glstate_matrix_mvp]
          Vector 4 [zentu_LightShadowBias]
          "vs_2_0
dcl_position v0
dp4 r0.x, v0, c0
dp4 r0.y, v0, c1
dp4 r0.z, v0, c2
dp4 r0.w, v0, c3
mul r1.x, c4.x, c4.y
mad r0.z, r1.x, r0.w, r0.z
mov oPos, r0
"
        }
      }
      Program "fp" {
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_DEPTH" }
          "ps_2_0
def c0, 0, 0, 0, 0
mov oC0, c0
"
        }
      }
    }
    Pass {
      Name "SHADOWCOLLECTOR"
      Tags { "LightMode" = "ShadowCollector" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual
      Program "vp" {
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Matrix 0 [glstate_matrix_mvp]
          Matrix 4 [_Object2World]
          Matrix 8 [glstate_matrix_modelview0]
          "vs_3_0
dcl_position v0
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp4 o1.x, v0, c4
dp4 o1.y, v0, c5
dp4 o1.z, v0, c6
dp4 o1.w, v0, c7
dp4 r0.z, v0, c10
mov o2.x, -r0.z
"
        }
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_SPLIT_SPHERES" }
          Bind "vertex" Vertex
          Matrix 0 [glstate_matrix_mvp]
          Matrix 4 [_Object2World]
          Matrix 8 [glstate_matrix_modelview0]
          "vs_3_0
dcl_position v0
dcl_position o0
dcl_texcoord0 o1
dcl_texcoord1 o2
dp4 o0.x, v0, c0
dp4 o0.y, v0, c1
dp4 o0.z, v0, c2
dp4 o0.w, v0, c3
dp4 o1.x, v0, c4
dp4 o1.y, v0, c5
dp4 o1.z, v0, c6
dp4 o1.w, v0, c7
dp4 r0.z, v0, c10
mov o2.x, -r0.z
"
        }
      }
      Program "fp" {
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_OFF" }
          Matrix 0 [_World2Shadow]
          Matrix 4 [_World2Shadow1]
          Matrix 8 [_World2Shadow2]
          Matrix 12 [_World2Shadow3]
          Vector 16 [_LightSplitsNear]
          Vector 17 [_LightSplitsFar]
          Vector 18 [_LightShadowData]
          SetTexture 0 [_ShadowMapTexture] 2D
          "ps_3_0
dcl_texcoord0 v0
dcl_texcoord1 v1.x
dcl_2d s0
def c30, 1, 0, 0, 0
// The cascade the view depth falls in.
add r0, v1.x, -c16
cmp r0, r0, c30.x, c30.y
add r1, v1.x, -c17
cmp r1, r1, c30.y, c30.x
mul r0, r0, r1
dp4 r2.x, v0, c0
dp4 r2.y, v0, c1
dp4 r2.z, v0, c2
mul r3.xyz, r2, r0.x
dp4 r2.x, v0, c4
dp4 r2.y, v0, c5
dp4 r2.z, v0, c6
mad r3.xyz, r2, r0.y, r3
dp4 r2.x, v0, c8
dp4 r2.y, v0, c9
dp4 r2.z, v0, c10
mad r3.xyz, r2, r0.z, r3
dp4 r2.x, v0, c12
dp4 r2.y, v0, c13
dp4 r2.z, v0, c14
mad r3.xyz, r2, r0.w, r3
mov r3.w, c30.x
// The shadow map compares the depth as it is sampled: 1 lit, 0 in shadow.
texld r4, r3, s0
add r5.x, c30.x, -c18.x
mad r5.x, r4.x, r5.x, c18.x
mad_sat r5.y, v1.x, c18.z, c18.w
add_sat r5, r5.x, r5.y
mov oC0, r5
"
        }
        SubProgram "d3d9 " {
          Keywords { "SHADOWS_SPLIT_SPHERES" }
          Matrix 0 [_World2Shadow]
          Matrix 4 [_World2Shadow1]
          Matrix 8 [_World2Shadow2]
          Matrix 12 [_World2Shadow3]
          Vector 16 [_LightSplitsNear]
          Vector 17 [_LightSplitsFar]
          Vector 18 [_LightShadowData]
          Vector 19 [zentu_ShadowSplitSpheres0]
          Vector 20 [zentu_ShadowSplitSpheres1]
          Vector 21 [zentu_ShadowSplitSpheres2]
          Vector 22 [zentu_ShadowSplitSpheres3]
          Vector 23 [zentu_ShadowSplitSqRadii]
          Vector 24 [zentu_ShadowFadeCenterAndType]
          SetTexture 0 [_ShadowMapTexture] 2D
          "ps_3_0
dcl_texcoord0 v0
dcl_texcoord1 v1.x
dcl_2d s0
def c30, 1, 0, 0, 0
// The first cascade whose sphere holds the pixel.
add r0.xyz, v0, -c19
dp3 r1.x, r0, r0
add r0.xyz, v0, -c20
dp3 r1.y, r0, r0
add r0.xyz, v0, -c21
dp3 r1.z, r0, r0
add r0.xyz, v0, -c22
dp3 r1.w, r0, r0
add r1, r1, -c23
cmp r1, r1, c30.y, c30.x
add r2, c30.x, -r1
mov r0.x, r1.x
mul r0.y, r1.y, r2.x
mul r4.x, r2.x, r2.y
mul r0.z, r1.z, r4.x
mul r4.x, r4.x, r2.z
mul r0.w, r1.w, r4.x
dp4 r2.x, v0, c0
dp4 r2.y, v0, c1
dp4 r2.z, v0, c2
mul r3.xyz, r2, r0.x
dp4 r2.x, v0, c4
dp4 r2.y, v0, c5
dp4 r2.z, v0, c6
mad r3.xyz, r2, r0.y, r3
dp4 r2.x, v0, c8
dp4 r2.y, v0, c9
dp4 r2.z, v0, c10
mad r3.xyz, r2, r0.z, r3
dp4 r2.x, v0, c12
dp4 r2.y, v0, c13
dp4 r2.z, v0, c14
mad r3.xyz, r2, r0.w, r3
mov r3.w, c30.x
texld r4, r3, s0
add r5.x, c30.x, -c18.x
mad r5.x, r4.x, r5.x, c18.x
dp4 r5.y, r0, c30.x
cmp r5.x, -r5.y, c30.x, r5.x
// Faded by the distance from the fade centre.
add r6.xyz, v0, -c24
dp3 r6.x, r6, r6
rsq r6.y, r6.x
rcp r6.y, r6.y
mad_sat r6.x, r6.y, c18.z, c18.w
add_sat r5, r5.x, r6.x
mov oC0, r5
"
        }
      }
    }
  }
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    Pass {
      Name "FORWARD"
      Tags { "LightMode" = "ForwardBase" }
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
varying vec2 uv;
varying vec3 primary;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 n = normalize((_Object2World * vec4(gl_Normal, 0.0)).xyz);
  float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
  primary = clamp(_Color.rgb * (gl_LightModel.ambient.rgb + _LightColor0.rgb * diffuse), 0.0, 1.0);
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
void main() {
  vec4 tex = texture2D(_MainTex, uv);
  gl_FragColor = vec4(min(tex.rgb * primary * 2.0, 1.0), tex.a * _Color.a);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SHADOWS_SCREEN" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform vec4 _ScreenParams;
uniform sampler2D _MainTex;
uniform sampler2D _ShadowMapTexture;
varying vec2 uv;
varying vec3 ambient;
varying vec3 direct;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  vec3 n = normalize((_Object2World * vec4(gl_Normal, 0.0)).xyz);
  float diffuse = max(0.0, dot(n, _WorldSpaceLightPos0.xyz));
  ambient = _Color.rgb * gl_LightModel.ambient.rgb;
  direct = _Color.rgb * _LightColor0.rgb * diffuse;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
void main() {
  float lit = texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r;
  vec4 tex = texture2D(_MainTex, uv);
  vec3 primary = clamp(ambient + direct * lit, 0.0, 1.0);
  gl_FragColor = vec4(min(tex.rgb * primary * 2.0, 1.0), tex.a * _Color.a);
}
#endif
"
        }
      }
    }
    // Each further pixel light added on top, with its own shadow: a spot light's projected
    // depth map, a point light's cube map of distances, a directional light's screen texture.
    Pass {
      Name "FORWARD"
      Tags { "LightMode" = "ForwardAdd" }
      ZWrite Off Blend One One Fog { Color (0, 0, 0, 0) }
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "POINT" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;

varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Light space divided by the range: 1 at the light, 0 at its range.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  return clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Shadow() { return 1.0; }
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SPOT" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;

varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Inside the cone where the projected light coordinate is within 0.5 of its axis.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  float cone = lc.w > 0.0 ? smoothstep(0.5, 0.45, length(lc.xy / lc.w)) : 0.0;
  return cone * clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Shadow() { return 1.0; }
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "DIRECTIONAL" "SHADOWS_OFF" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;

varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
float Attenuation() { return 1.0; }
float Shadow() { return 1.0; }
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SPOT" "SHADOWS_DEPTH" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
uniform sampler2D _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Inside the cone where the projected light coordinate is within 0.5 of its axis.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  float cone = lc.w > 0.0 ? smoothstep(0.5, 0.45, length(lc.xy / lc.w)) : 0.0;
  return cone * clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Faded(float lit) {
  return clamp(lit + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
}
// The spot's projected depth map; the small offset keeps lit faces off their own depth.
float Shadow() {
  vec4 coord = _World2Shadow * world;
  vec3 p = coord.xyz / coord.w;
  float stored = texture2D(_ShadowMapTexture, p.xy).r;
  return Faded(p.z <= stored + 0.0005 ? 1.0 : _LightShadowData.x);
}
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "POINT" "SHADOWS_CUBE" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _LightShadowData;
uniform samplerCube _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Light space divided by the range: 1 at the light, 0 at its range.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  return clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Faded(float lit) {
  return clamp(lit + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
}
// The cube map holds the casters' distance over the range, packed in four bytes; the
// receiver's own distance comes from the light matrix (light space over the range).
float Shadow() {
  vec3 toPixel = world.xyz - _WorldSpaceLightPos0.xyz;
  float stored = dot(textureCube(_ShadowMapTexture, toPixel), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
  float reach = length((_LightMatrix0 * world).xyz);
  return Faded(reach * 0.94 <= stored ? 1.0 : _LightShadowData.x);
}
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SPOT" "SHADOWS_DEPTH" "SHADOWS_SOFT" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform mat4 _World2Shadow;
uniform vec4 _LightShadowData;
uniform vec4 _ShadowOffsets0;
uniform vec4 _ShadowOffsets1;
uniform vec4 _ShadowOffsets2;
uniform vec4 _ShadowOffsets3;
uniform sampler2D _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Inside the cone where the projected light coordinate is within 0.5 of its axis.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  float cone = lc.w > 0.0 ? smoothstep(0.5, 0.45, length(lc.xy / lc.w)) : 0.0;
  return cone * clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Faded(float lit) {
  return clamp(lit + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
}
// Soft: the share of four taps half a texel around the point that see the light.
float Tap(vec3 p, vec2 offset) {
  return p.z <= texture2D(_ShadowMapTexture, p.xy + offset).r + 0.0005 ? 1.0 : 0.0;
}
float Shadow() {
  vec4 coord = _World2Shadow * world;
  vec3 p = coord.xyz / coord.w;
  float lit = 0.25 * (Tap(p, _ShadowOffsets0.xy) + Tap(p, _ShadowOffsets1.xy) + Tap(p, _ShadowOffsets2.xy) + Tap(p, _ShadowOffsets3.xy));
  return Faded(mix(_LightShadowData.x, 1.0, lit));
}
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "POINT" "SHADOWS_CUBE" "SHADOWS_SOFT" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _LightShadowData;
uniform samplerCube _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
// Light space divided by the range: 1 at the light, 0 at its range.
float Attenuation() {
  vec4 lc = _LightMatrix0 * world;
  return clamp(1.0 - dot(lc.xyz, lc.xyz), 0.0, 1.0);
}
float Faded(float lit) {
  return clamp(lit + clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0), 0.0, 1.0);
}
// Soft: the share of four taps around the direction (a tetrahedron's corners, one
// hundredth of the distance out) that see the light.
float Tap(vec3 direction, float reach) {
  float stored = dot(textureCube(_ShadowMapTexture, direction), vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
  return reach * 0.94 <= stored ? 1.0 : 0.0;
}
float Shadow() {
  vec3 toPixel = world.xyz - _WorldSpaceLightPos0.xyz;
  float reach = length((_LightMatrix0 * world).xyz);
  float spread = length(toPixel) * 0.01;
  float lit = 0.25 * (Tap(toPixel + vec3(spread, spread, spread), reach) + Tap(toPixel + vec3(-spread, -spread, spread), reach) +
                      Tap(toPixel + vec3(-spread, spread, -spread), reach) + Tap(toPixel + vec3(spread, -spread, -spread), reach));
  return Faded(mix(_LightShadowData.x, 1.0, lit));
}
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "DIRECTIONAL" "SHADOWS_SCREEN" }
          Bind "vertex" Vertex
          Bind "normal" Normal
          Bind "texcoord" TexCoord0
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _LightMatrix0;
uniform vec4 _WorldSpaceLightPos0;
uniform vec4 _LightColor0;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _ScreenParams;
uniform sampler2D _ShadowMapTexture;
varying vec2 uv;
varying vec3 normal;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  normal = (_Object2World * vec4(gl_Normal, 0.0)).xyz;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
  uv = gl_MultiTexCoord0.xy;
}
#endif
#ifdef FRAGMENT
float Attenuation() { return 1.0; }
float Shadow() { return texture2D(_ShadowMapTexture, gl_FragCoord.xy / _ScreenParams.xy).r; }
void main() {
  vec3 toLight = _WorldSpaceLightPos0.xyz - world.xyz * _WorldSpaceLightPos0.w;
  float diffuse = max(0.0, dot(normalize(normal), normalize(toLight)));
  vec4 tex = texture2D(_MainTex, uv);
  vec3 light = _Color.rgb * _LightColor0.rgb * (diffuse * Attenuation() * Shadow());
  gl_FragColor = vec4(min(tex.rgb * light * 2.0, 1.0), 0.0);
}
#endif
"
        }
      }
    }
    // Depth from the light, pushed away from it by the light's bias (zentu_LightShadowBias
    // holds it in clip units for directional lights, whose y is 1) and by the slope offset,
    // so lit surfaces do not shadow themselves; for a point light the distance over the
    // range, packed into the cube map's four bytes.
    Pass {
      Name "SHADOWCASTER"
      Tags { "LightMode" = "ShadowCaster" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual Cull Off
      Offset 1, 1
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "SHADOWS_DEPTH" }
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform vec4 zentu_LightShadowBias;
#ifdef VERTEX
void main() {
  vec4 p = gl_ModelViewProjectionMatrix * gl_Vertex;
  p.z += zentu_LightShadowBias.x * zentu_LightShadowBias.y * p.w;
  gl_Position = p;
}
#endif
#ifdef FRAGMENT
void main() {
  gl_FragColor = vec4(0.0);
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SHADOWS_CUBE" }
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform vec4 _LightPositionRange;
varying vec3 fromLight;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  fromLight = (_Object2World * gl_Vertex).xyz - _LightPositionRange.xyz;
}
#endif
#ifdef FRAGMENT
void main() {
  float d = min(length(fromLight) * _LightPositionRange.w, 0.999);
  vec4 bytes = fract(vec4(1.0, 255.0, 65025.0, 16581375.0) * d);
  gl_FragColor = bytes - bytes.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
#endif
"
        }
      }
    }
    // The main light's shadow at each pixel of the view (1 lit, the shadow strength's
    // complement in shadow), picked from the cascade the pixel's view depth falls in, or
    // with stable fit from the first cascade sphere that holds it.
    Pass {
      Name "SHADOWCOLLECTOR"
      Tags { "LightMode" = "ShadowCollector" }
      Fog { Mode Off }
      ZWrite On ZTest LEqual
      Program "vp" {
        SubProgram "opengl " {
          Keywords { "SHADOWS_OFF" }
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 _LightShadowData;
uniform vec4 zentu_ShadowSplitSpheres0;
uniform vec4 zentu_ShadowSplitSpheres1;
uniform vec4 zentu_ShadowSplitSpheres2;
uniform vec4 zentu_ShadowSplitSpheres3;
uniform vec4 zentu_ShadowSplitSqRadii;
uniform vec4 zentu_ShadowFadeCenterAndType;
uniform sampler2D _ShadowMapTexture;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
}
#endif
#ifdef FRAGMENT
void main() {
  vec4 inside = vec4(greaterThanEqual(vec4(depth), _LightSplitsNear)) * vec4(lessThan(vec4(depth), _LightSplitsFar));
  vec4 coord = (_World2Shadow * world) * inside.x + (_World2Shadow1 * world) * inside.y +
               (_World2Shadow2 * world) * inside.z + (_World2Shadow3 * world) * inside.w;
  float stored = texture2D(_ShadowMapTexture, coord.xy).r;
  float lit = coord.z <= stored ? 1.0 : _LightShadowData.x;
  float fade = clamp(depth * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragColor = vec4(clamp(lit + fade, 0.0, 1.0));
}
#endif
"
        }
        SubProgram "opengl " {
          Keywords { "SHADOWS_SPLIT_SPHERES" }
          Bind "vertex" Vertex
          "!!GLSL
#version 120
uniform mat4 _Object2World;
uniform mat4 _World2Shadow;
uniform mat4 _World2Shadow1;
uniform mat4 _World2Shadow2;
uniform mat4 _World2Shadow3;
uniform vec4 _LightSplitsNear;
uniform vec4 _LightSplitsFar;
uniform vec4 _LightShadowData;
uniform vec4 zentu_ShadowSplitSpheres0;
uniform vec4 zentu_ShadowSplitSpheres1;
uniform vec4 zentu_ShadowSplitSpheres2;
uniform vec4 zentu_ShadowSplitSpheres3;
uniform vec4 zentu_ShadowSplitSqRadii;
uniform vec4 zentu_ShadowFadeCenterAndType;
uniform sampler2D _ShadowMapTexture;
varying vec4 world;
varying float depth;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  world = _Object2World * gl_Vertex;
  depth = -(gl_ModelViewMatrix * gl_Vertex).z;
}
#endif
#ifdef FRAGMENT
// The first cascade whose sphere holds the pixel, faded by the distance from the fade centre.
void main() {
  vec3 p = world.xyz;
  vec4 d2 = vec4(dot(p - zentu_ShadowSplitSpheres0.xyz, p - zentu_ShadowSplitSpheres0.xyz),
                 dot(p - zentu_ShadowSplitSpheres1.xyz, p - zentu_ShadowSplitSpheres1.xyz),
                 dot(p - zentu_ShadowSplitSpheres2.xyz, p - zentu_ShadowSplitSpheres2.xyz),
                 dot(p - zentu_ShadowSplitSpheres3.xyz, p - zentu_ShadowSplitSpheres3.xyz));
  vec4 in_ = vec4(lessThan(d2, zentu_ShadowSplitSqRadii));
  vec4 first = vec4(in_.x, in_.y * (1.0 - in_.x), in_.z * (1.0 - in_.x) * (1.0 - in_.y),
                    in_.w * (1.0 - in_.x) * (1.0 - in_.y) * (1.0 - in_.z));
  vec4 coord = (_World2Shadow * world) * first.x + (_World2Shadow1 * world) * first.y +
               (_World2Shadow2 * world) * first.z + (_World2Shadow3 * world) * first.w;
  float stored = texture2D(_ShadowMapTexture, coord.xy).r;
  float lit = dot(first, vec4(1.0)) > 0.0 && coord.z > stored ? _LightShadowData.x : 1.0;
  float fade = clamp(distance(p, zentu_ShadowFadeCenterAndType.xyz) * _LightShadowData.z + _LightShadowData.w, 0.0, 1.0);
  gl_FragColor = vec4(clamp(lit + fade, 0.0, 1.0));
}
#endif
"
        }
      }
    }
  }
  // Devices without GLSL draw it as the vertex-lit Diffuse, without shadows.
  SubShader {
    Tags { "RenderType" = "Opaque" }
    LOD 200
    Pass {
      Name "BASE"
      Tags { "LightMode" = "Vertex" }
      Material {
        Diffuse [_Color]
        Ambient [_Color]
      }
      Lighting On
      SetTexture [_MainTex] {
        constantColor [_Color]
        Combine texture * primary DOUBLE, texture * constant
      }
    }
  }
}
