#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include <cstring>
#include "Runtime/Camera/ImageEffects/BuiltinShaderLookup.h"

namespace
{
// Depth: only opaque surfaces write it; the colour of the pass is not read.
const char kDepthTextureShader[] = R"(Shader "Hidden/Camera-DepthTexture" {
  SubShader { Tags { "RenderType" = "Opaque" }
    Pass { Lighting Off Fog { Mode Off } Color (1, 1, 1, 1) }
  }
  Fallback Off
})";

// View-space normal, stereographically projected into red and green; depth / far
// split over blue and alpha (8 + 8 bits). The position is the fixed-function one to the
// bit: a deferred camera draws its forward objects in here tested against the depth
// their own passes left.
const char kDepthNormalsTextureShader[] = R"(Shader "Hidden/Camera-DepthNormalTexture" {
  SubShader { Tags { "RenderType" = "Opaque" }
    Pass { Lighting Off Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "normal" Normal Vector 0 [_ProjectionParams]
"!!ARBvp1.0
OPTION ARB_position_invariant;
PARAM mv[4] = { state.matrix.modelview };
PARAM mvit[4] = { state.matrix.modelview.invtrans };
PARAM params = program.local[0];
TEMP n, z;
DP3 n.x, mvit[0], vertex.normal;
DP3 n.y, mvit[1], vertex.normal;
DP3 n.z, mvit[2], vertex.normal;
DP3 n.w, n, n;
RSQ n.w, n.w;
MUL result.texcoord[0].xyz, n, n.w;
DP4 z.x, mv[2], vertex.position;
MUL result.texcoord[0].w, -z.x, params.w;
END" } }
      Program "fp" { SubProgram "opengl " {
"!!ARBfp1.0
PARAM c = { 0.28125, 0.5, 1, 0.0039215686 };
PARAM m = { 1, 255, 1, 255 };
TEMP t, e;
ADD t.x, fragment.texcoord[0].z, c.z;
RCP t.x, t.x;
MUL t.xy, fragment.texcoord[0], t.x;
MAD result.color.xy, t, c.x, c.y;
MUL e.xy, fragment.texcoord[0].w, m;
FRC e.xy, e;
MAD result.color.z, e.y, -c.w, e.x;
MOV result.color.w, e.y;
END" } }
    }
  }
  Fallback Off
})";

const char kBlitCopyShader[] = R"(Shader "Hidden/BlitCopy" {
  Properties { _MainTex ("Texture", any) = "white" {} }
  SubShader {
    Pass { ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
      BindChannels { Bind "Vertex", vertex Bind "TexCoord", texcoord }
      SetTexture [_MainTex] { combine texture }
    }
  }
  Fallback Off
})";

// The light pre-pass's depth and view-space normals (stored as n * 0.5 + 0.5) into
// one depth-normals texture of the same encoding as the replacement pass above.
const char kCombineDepthNormalsShader[] = R"(Shader "Hidden/Internal-CombineDepthNormals" {
  SubShader {
    Pass { ZTest Always Cull Off ZWrite Off Lighting Off Fog { Mode Off }
      Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Bind "texcoord" TexCoord0
"!!ARBvp1.0
PARAM mvp[4] = { state.matrix.mvp };
DP4 result.position.x, mvp[0], vertex.position;
DP4 result.position.y, mvp[1], vertex.position;
DP4 result.position.z, mvp[2], vertex.position;
DP4 result.position.w, mvp[3], vertex.position;
MOV result.texcoord[0], vertex.texcoord[0];
END" } }
      Program "fp" { SubProgram "opengl " { Vector 0 [_ZBufferParams] SetTexture 0 [_CameraDepthTexture] 2D SetTexture 1 [_CameraNormalsTexture] 2D
"!!ARBfp1.0
PARAM zb = program.local[0];
PARAM c = { 0.28125, 0.5, 1, 0.0039215686 };
PARAM m = { 1, 255, 1, 255 };
TEMP d, n, t, e;
TEX d, fragment.texcoord[0], texture[0], 2D;
TEX n, fragment.texcoord[0], texture[1], 2D;
MAD n.xyz, n, 2, -1;
MAD d.x, zb.x, d.x, zb.y;
RCP d.x, d.x;
ADD t.x, n.z, c.z;
RCP t.x, t.x;
MUL t.xy, n, t.x;
MAD result.color.xy, t, c.x, c.y;
MUL e.xy, d.x, m;
FRC e.xy, e;
MAD result.color.z, e.y, -c.w, e.x;
MOV result.color.w, e.y;
END" } }
    }
  }
  Fallback Off
})";

struct Entry
{
  BuiltinShaderSource source;
  const char* text;
};
const Entry kEntries[kCameraBuiltinShaderCount] = {
  {{"Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader"}, kDepthTextureShader},
  {{"Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader"}, kDepthNormalsTextureShader},
  {{nullptr, "Internal-BlitCopy.shader"}, kBlitCopyShader},
  {{nullptr, "Internal-CombineDepthNormals.shader"}, kCombineDepthNormalsShader},
};

// Instance IDs of the shaders made from the texts above.
int s_Made[kCameraBuiltinShaderCount] = {};
}

Shader* GetCameraBuiltinShader(CameraBuiltinShader which)
{
  if (which < 0 || which >= kCameraBuiltinShaderCount)
    return nullptr;
  return FindOrMakeBuiltinShader(kEntries[which].source, kEntries[which].text, s_Made[which]);
}

const char* GetCameraBuiltinShaderText(const char* resourceName)
{
  for (const Entry& entry : kEntries)
    if (resourceName != nullptr && std::strcmp(entry.source.resourceName, resourceName) == 0)
      return entry.text;
  return nullptr;
}

void CleanupCameraBuiltinShaders()
{
  for (int& id : s_Made)
    DeleteMadeBuiltinShader(id);
}
