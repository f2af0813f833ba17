// The light pre-pass's lights: each light drawn as a shape or a screen quad reads the
// normals and depth buffers and adds its diffuse light to the light buffer. Pass 0 keeps
// the buffer as exp2(-light) (cleared to white, multiplied in); pass 1 (HDR) adds light.
Shader "Hidden/Internal-PrePassLighting" {
  Properties {
    _LightTexture0 ("", any) = "" {}
    _LightTextureB0 ("", 2D) = "" {}
  }
  SubShader {
    Pass {
      ZWrite Off
      Fog { Mode Off }
      Blend DstColor Zero
      Program "vp" {
      SubProgram "opengl " {
        Keywords { "DIRECTIONAL" }
        "!!GLSL
#version 120
#define DIRECTIONAL
#define ENCODE vec4(exp2(-light), 1.0)
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
varying vec4 screenPos;
varying vec3 ray;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  screenPos = gl_Position;
  // Quads bring the ray through the near plane as their normal; shapes make it here.
  vec3 n = gl_Normal;
  if (dot(n, n) > 0.0) {
    ray = n;
  } else {
    vec4 v = gl_ModelViewMatrix * gl_Vertex;
    ray = vec3(v.x, v.y, -v.z);
  }
}
#endif
#ifdef FRAGMENT
void main() {
  vec2 uv = screenPos.xy / screenPos.w * 0.5 + 0.5;
  vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  float z = texture2D(_CameraDepthTexture, uv).r;
  float depth = 1.0 / (_ZBufferParams.z * z + _ZBufferParams.w);
  vec3 local = ray * (depth / ray.z);
  vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
#ifdef DIRECTIONAL
  vec3 toLight = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 offset = _LightPos.xyz - world;
  float distanceSqr = dot(offset, offset);
  vec3 toLight = offset * inversesqrt(max(distanceSqr, 0.000001));
  float atten = texture2D(_LightTextureB0, vec2(distanceSqr * _LightPos.w, 0.5)).a;
#ifdef SPOT
  vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
  atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).a : 0.0;
#endif
#endif
  vec3 light = _LightColor.rgb * (max(0.0, dot(n, toLight)) * atten);
  gl_FragColor = ENCODE;
}
#endif
"
      }
      SubProgram "opengl " {
        Keywords { "POINT" }
        "!!GLSL
#version 120
#define POINT
#define ENCODE vec4(exp2(-light), 1.0)
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
varying vec4 screenPos;
varying vec3 ray;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  screenPos = gl_Position;
  // Quads bring the ray through the near plane as their normal; shapes make it here.
  vec3 n = gl_Normal;
  if (dot(n, n) > 0.0) {
    ray = n;
  } else {
    vec4 v = gl_ModelViewMatrix * gl_Vertex;
    ray = vec3(v.x, v.y, -v.z);
  }
}
#endif
#ifdef FRAGMENT
void main() {
  vec2 uv = screenPos.xy / screenPos.w * 0.5 + 0.5;
  vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  float z = texture2D(_CameraDepthTexture, uv).r;
  float depth = 1.0 / (_ZBufferParams.z * z + _ZBufferParams.w);
  vec3 local = ray * (depth / ray.z);
  vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
#ifdef DIRECTIONAL
  vec3 toLight = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 offset = _LightPos.xyz - world;
  float distanceSqr = dot(offset, offset);
  vec3 toLight = offset * inversesqrt(max(distanceSqr, 0.000001));
  float atten = texture2D(_LightTextureB0, vec2(distanceSqr * _LightPos.w, 0.5)).a;
#ifdef SPOT
  vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
  atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).a : 0.0;
#endif
#endif
  vec3 light = _LightColor.rgb * (max(0.0, dot(n, toLight)) * atten);
  gl_FragColor = ENCODE;
}
#endif
"
      }
      SubProgram "opengl " {
        Keywords { "SPOT" }
        "!!GLSL
#version 120
#define SPOT
#define ENCODE vec4(exp2(-light), 1.0)
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
varying vec4 screenPos;
varying vec3 ray;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  screenPos = gl_Position;
  // Quads bring the ray through the near plane as their normal; shapes make it here.
  vec3 n = gl_Normal;
  if (dot(n, n) > 0.0) {
    ray = n;
  } else {
    vec4 v = gl_ModelViewMatrix * gl_Vertex;
    ray = vec3(v.x, v.y, -v.z);
  }
}
#endif
#ifdef FRAGMENT
void main() {
  vec2 uv = screenPos.xy / screenPos.w * 0.5 + 0.5;
  vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  float z = texture2D(_CameraDepthTexture, uv).r;
  float depth = 1.0 / (_ZBufferParams.z * z + _ZBufferParams.w);
  vec3 local = ray * (depth / ray.z);
  vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
#ifdef DIRECTIONAL
  vec3 toLight = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 offset = _LightPos.xyz - world;
  float distanceSqr = dot(offset, offset);
  vec3 toLight = offset * inversesqrt(max(distanceSqr, 0.000001));
  float atten = texture2D(_LightTextureB0, vec2(distanceSqr * _LightPos.w, 0.5)).a;
#ifdef SPOT
  vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
  atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).a : 0.0;
#endif
#endif
  vec3 light = _LightColor.rgb * (max(0.0, dot(n, toLight)) * atten);
  gl_FragColor = ENCODE;
}
#endif
"
      }
    }
    }
    Pass {
      ZWrite Off
      Fog { Mode Off }
      Blend One One
      Program "vp" {
      SubProgram "opengl " {
        Keywords { "DIRECTIONAL" }
        "!!GLSL
#version 120
#define DIRECTIONAL
#define ENCODE vec4(light, 0.0)
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
varying vec4 screenPos;
varying vec3 ray;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  screenPos = gl_Position;
  // Quads bring the ray through the near plane as their normal; shapes make it here.
  vec3 n = gl_Normal;
  if (dot(n, n) > 0.0) {
    ray = n;
  } else {
    vec4 v = gl_ModelViewMatrix * gl_Vertex;
    ray = vec3(v.x, v.y, -v.z);
  }
}
#endif
#ifdef FRAGMENT
void main() {
  vec2 uv = screenPos.xy / screenPos.w * 0.5 + 0.5;
  vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  float z = texture2D(_CameraDepthTexture, uv).r;
  float depth = 1.0 / (_ZBufferParams.z * z + _ZBufferParams.w);
  vec3 local = ray * (depth / ray.z);
  vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
#ifdef DIRECTIONAL
  vec3 toLight = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 offset = _LightPos.xyz - world;
  float distanceSqr = dot(offset, offset);
  vec3 toLight = offset * inversesqrt(max(distanceSqr, 0.000001));
  float atten = texture2D(_LightTextureB0, vec2(distanceSqr * _LightPos.w, 0.5)).a;
#ifdef SPOT
  vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
  atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).a : 0.0;
#endif
#endif
  vec3 light = _LightColor.rgb * (max(0.0, dot(n, toLight)) * atten);
  gl_FragColor = ENCODE;
}
#endif
"
      }
      SubProgram "opengl " {
        Keywords { "POINT" }
        "!!GLSL
#version 120
#define POINT
#define ENCODE vec4(light, 0.0)
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
varying vec4 screenPos;
varying vec3 ray;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  screenPos = gl_Position;
  // Quads bring the ray through the near plane as their normal; shapes make it here.
  vec3 n = gl_Normal;
  if (dot(n, n) > 0.0) {
    ray = n;
  } else {
    vec4 v = gl_ModelViewMatrix * gl_Vertex;
    ray = vec3(v.x, v.y, -v.z);
  }
}
#endif
#ifdef FRAGMENT
void main() {
  vec2 uv = screenPos.xy / screenPos.w * 0.5 + 0.5;
  vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  float z = texture2D(_CameraDepthTexture, uv).r;
  float depth = 1.0 / (_ZBufferParams.z * z + _ZBufferParams.w);
  vec3 local = ray * (depth / ray.z);
  vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
#ifdef DIRECTIONAL
  vec3 toLight = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 offset = _LightPos.xyz - world;
  float distanceSqr = dot(offset, offset);
  vec3 toLight = offset * inversesqrt(max(distanceSqr, 0.000001));
  float atten = texture2D(_LightTextureB0, vec2(distanceSqr * _LightPos.w, 0.5)).a;
#ifdef SPOT
  vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
  atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).a : 0.0;
#endif
#endif
  vec3 light = _LightColor.rgb * (max(0.0, dot(n, toLight)) * atten);
  gl_FragColor = ENCODE;
}
#endif
"
      }
      SubProgram "opengl " {
        Keywords { "SPOT" }
        "!!GLSL
#version 120
#define SPOT
#define ENCODE vec4(light, 0.0)
uniform sampler2D _CameraNormalsTexture;
uniform sampler2D _CameraDepthTexture;
uniform sampler2D _LightTextureB0;
uniform sampler2D _LightTexture0;
uniform vec4 _LightPos;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _ZBufferParams;
uniform mat4 _CameraToWorld;
uniform mat4 _LightMatrix0;
varying vec4 screenPos;
varying vec3 ray;
#ifdef VERTEX
void main() {
  gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
  screenPos = gl_Position;
  // Quads bring the ray through the near plane as their normal; shapes make it here.
  vec3 n = gl_Normal;
  if (dot(n, n) > 0.0) {
    ray = n;
  } else {
    vec4 v = gl_ModelViewMatrix * gl_Vertex;
    ray = vec3(v.x, v.y, -v.z);
  }
}
#endif
#ifdef FRAGMENT
void main() {
  vec2 uv = screenPos.xy / screenPos.w * 0.5 + 0.5;
  vec3 n = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
  float z = texture2D(_CameraDepthTexture, uv).r;
  float depth = 1.0 / (_ZBufferParams.z * z + _ZBufferParams.w);
  vec3 local = ray * (depth / ray.z);
  vec3 world = (_CameraToWorld * vec4(local, 1.0)).xyz;
#ifdef DIRECTIONAL
  vec3 toLight = -_LightDir.xyz;
  float atten = 1.0;
#else
  vec3 offset = _LightPos.xyz - world;
  float distanceSqr = dot(offset, offset);
  vec3 toLight = offset * inversesqrt(max(distanceSqr, 0.000001));
  float atten = texture2D(_LightTextureB0, vec2(distanceSqr * _LightPos.w, 0.5)).a;
#ifdef SPOT
  vec4 cookie = _LightMatrix0 * vec4(world, 1.0);
  atten *= cookie.w > 0.0 ? texture2DProj(_LightTexture0, cookie).a : 0.0;
#endif
#endif
  vec3 light = _LightColor.rgb * (max(0.0, dot(n, toLight)) * atten);
  gl_FragColor = ENCODE;
}
#endif
"
      }
    }
    }
  }
  // Devices without programs have no deferred path: this one draws nothing, so the
  // shader still builds there.
  SubShader {
    Pass { ZWrite Off ColorMask 0 }
    Pass { ZWrite Off ColorMask 0 }
  }
  Fallback Off
}
