/*
 * Turns lights into the values a forward base pass reads. A light folded into spherical harmonics
 * goes through AddLightToSH, which finds its direction and its colour at the object and adds the
 * projection to 27 running sums; SetSHShaderConstants repacks such sums into seven device vectors.
 * SetupForwardBaseLights does the upload for one light block: harmonics first, then up to four
 * vertex lights, then the main light. Results go to the device's built-in values and global
 * keywords, so they last until something sets them again.
 */
#include "Runtime/Camera/RenderLoops/ForwardLightSetup.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Camera/Culling/BaseRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"

namespace
{
// The colour is converted before any intensity is applied: callers scale the result, so intensity
// acts as a linear factor in both colour spaces.
ColorRGBAf StoredColor(const Light& light)
{
  return GetActiveColorSpace() == 1 ? GammaToLinearSpaceColor(light.GetColor()) : light.GetColor();
}

ColorRGBAf Scaled(const ColorRGBAf& c, float s)
{
  return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
}

// A directional light ignores the object's place and size. For other lights both the falloff and
// the intensity depend on the object's world-size extent, so that a large object is not lit as if
// it were a point.
ColorRGBAf GetLightColorForSH(const Light& light, const Vector3f& center, const AABB& localBounds, float scale)
{
  if (light.GetType() == kLightDirectional)
    return Scaled(StoredColor(light), light.GetIntensity());
  const float e2 = SqrMagnitude(localBounds.extent * scale);
  float intensity = light.GetIntensity();
  const float range2 = light.GetRange() * light.GetRange();
  // An object bigger than the light's reach gets a share of the light: extent length 4 against
  // range 2 gives 4 / 16, a quarter of the intensity.
  if (e2 > range2)
    intensity *= range2 / e2;
  const float d2 = SqrMagnitude(center - light.GetWorldPosition());
  // The distance is never taken as less than the object's own radius, so a light inside the bounds
  // does not peak at the centre.
  const float a = light.AttenuationForSqrDistance(std::max(e2, d2));
  return Scaled(StoredColor(light), a * intensity);
}

// Adds to sh and never clears it, so the caller must zero the 27 values before the first light.
void ProjectDirectionalLightToSH(float sh[27], const Vector3f& d, const ColorRGBAf& color)
{
  const float basis[9] = {0.2820948f,
                          -0.48860252f * d.y,
                          0.48860252f * d.z,
                          -0.48860252f * d.x,
                          1.0925485f * d.x * d.y,
                          -1.0925485f * d.y * d.z,
                          0.9461747f * (d.z * d.z - 0.33333334f),
                          -1.0925485f * d.x * d.z,
                          0.54627424f * (d.x * d.x - d.y * d.y)};
  const float rgb[3] = {color.r * 2.956793f, color.g * 2.956793f, color.b * 2.956793f};
  for (int c = 0; c < 9; ++c)
    for (int ch = 0; ch < 3; ++ch)
      sh[3 * c + ch] += rgb[ch] * basis[c];
}

void AddLightToSH(const TransformInfo& info, const Light& light, float sh[27], float weight)
{
  Vector3f direction;
  if (light.GetType() == kLightDirectional)
    direction = -light.GetForward();
  else
  {
    const Vector3f v = light.GetWorldPosition() - info.worldAABB.center;
    const float length = Magnitude(v);
    // With the light at the object's centre there is no direction to normalise; the zero vector
    // avoids the division and drops the three linear terms.
    direction = length > 1e-5f ? v / length : Vector3f(0, 0, 0);
  }
  // The bounds are local, so they need the object's scale: invScale 0.5 gives 2. Zero falls back
  // to 1 rather than dividing by it.
  const float scale = info.invScale != 0.0f ? 1.0f / info.invScale : 1.0f;
  const ColorRGBAf c = GetLightColorForSH(light, info.worldAABB.center, info.localAABB, scale);
  ProjectDirectionalLightToSH(sh, direction, ColorRGBAf(2 * weight * c.r, 2 * weight * c.g, 2 * weight * c.b, 0));
}

// Vectors 0 to 2 hold each channel's linear terms with the constant in w, vectors 3 to 5 four
// quadratic terms, and vector 6 the x² - y² term of all channels. The z² function has the form 3z²
// - 1, so its coefficient is split between the z slot of vectors 3 to 5 and the constant.
void ComputeSHShaderConstants(const float s[27], float out[7][4])
{
  static const float q = std::sqrt(3.14159265358979f);
  const float c1 = 1.0f / (2.0f * q), c2 = std::sqrt(3.0f) / (3.0f * q), c3 = std::sqrt(15.0f) / (8.0f * q), c4 = std::sqrt(5.0f) / (16.0f * q);
  for (int ch = 0; ch < 3; ++ch)
  {
    out[ch][0] = -c2 * s[9 + ch];
    out[ch][1] = -c2 * s[3 + ch];
    out[ch][2] = c2 * s[6 + ch];
    out[ch][3] = c1 * s[0 + ch] - c4 * s[18 + ch];
    out[3 + ch][0] = c3 * s[12 + ch];
    out[3 + ch][1] = -c3 * s[15 + ch];
    out[3 + ch][2] = 3.0f * c4 * s[18 + ch];
    out[3 + ch][3] = -c3 * s[21 + ch];
  }
  out[6][0] = c3 * 0.5f * s[24];
  out[6][1] = c3 * 0.5f * s[25];
  out[6][2] = c3 * 0.5f * s[26];
  out[6][3] = 1.0f;
}

void SetSHShaderConstants(const float sh[27])
{
  // Only the first name is looked up; the other six vectors must follow it at consecutive indices.
  static const int first = BuiltinVector("zentu_SHAr");
  float v[7][4];
  ComputeSHShaderConstants(sh, v);
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  for (int i = 0; i < 7; ++i)
    values.SetVectorParam(first + i, Vector4f(v[i][0], v[i][1], v[i][2], v[i][3]));
}

void SetupForwardBaseLights(const ForwardLightsBlock& block)
{
  static const int posX = BuiltinVector("zentu_4LightPosX0");
  static const int lightColor0 = BuiltinVector("zentu_LightColor0");
  static const int worldLightPos = BuiltinVector("_WorldSpaceLightPos0");
  static const int mainColor = BuiltinVector("_LightColor0");
  static const int lightMatrix = BuiltinMatrix("_LightMatrix0");
  static const int vertexLightKeyword = GetShaderKeywordIndex(EngineString("VERTEXLIGHT_ON"));

  SetSHShaderConstants(block.sh);
  BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
  const int vertexCount = std::min(block.vertexLightCount, 4);
  // Lanes without a light stay black, with attenuation 1, so the shader can always add up four.
  float x[4] = {0, 0, 0, 0}, y[4] = {0, 0, 0, 0}, z[4] = {0, 0, 0, 0}, atten[4] = {1, 1, 1, 1};
  ColorRGBAf colors[4] = {ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0), ColorRGBAf(0, 0, 0, 0)};
  Light* const* lights = block.GetLights() + block.pixelLightCount;
  for (int i = 0; i < vertexCount; ++i)
  {
    const Light& light = *lights[i];
    float weight = 2.0f * light.GetIntensity();
    // The first vertex light takes what the pixel lights' fade leaves: pixelFade 0.25 gives it
    // 0.75 of its weight. The last one is scaled by vertexFade, unless it is also the first and
    // already took the other factor.
    if (i == 0 && !(block.pixelFade == 1.0f))
      weight *= 1.0f - block.pixelFade;
    else if (i == vertexCount - 1)
      weight *= block.vertexFade;
    colors[i] = Scaled(StoredColor(light), weight);
    const Vector3f p = light.GetWorldPosition();
    x[i] = p.x;
    y[i] = p.y;
    z[i] = p.z;
    atten[i] = LightQuadAttenuation(light.GetRange());
  }
  if (vertexCount != 0)
  {
    values.SetVectorParam(posX, Vector4f(x[0], x[1], x[2], x[3]));
    values.SetVectorParam(posX + 1, Vector4f(y[0], y[1], y[2], y[3]));
    values.SetVectorParam(posX + 2, Vector4f(z[0], z[1], z[2], z[3]));
    values.SetVectorParam(posX + 3, Vector4f(atten[0], atten[1], atten[2], atten[3]));
    for (int i = 0; i < 4; ++i)
      values.SetVectorParam(lightColor0 + i, Vector4f(colors[i].r, colors[i].g, colors[i].b, colors[i].a));
    EnableGlobalShaderKeyword(vertexLightKeyword);
  }
  else
    DisableGlobalShaderKeyword(vertexLightKeyword);

  if (block.mainLight == nullptr)
  {
    // Without a main light only its colour is zeroed; direction, matrix and light keyword keep
    // their earlier values.
    values.SetVectorParam(mainColor, Vector4f(0, 0, 0, 0));
    return;
  }
  const Light& main = *block.mainLight;
  const Vector3f back = -main.GetForward();
  values.SetVectorParam(worldLightPos, Vector4f(back.x, back.y, back.z, 0));
  // Starts from the device's current matrix, so anything GetLightMatrix leaves unwritten keeps its
  // value.
  Matrix4x4f m = values.GetMatrixParam(lightMatrix);
  main.GetLightMatrix(main.GetWorldToLocalMatrix(), m);
  values.SetMatrixParam(lightMatrix, m);
  main.SetLightKeyword();
  main.SetupShaderColorAndTexture(1.0f);
}
