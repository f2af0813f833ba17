/*
 * Brings the device's fixed-function vertex state in line with a key and a set of lights,
 * materials and matrices. ApplyFixedFunctionDirect3D drives Direct3D's built-in pipeline;
 * ApplyFixedFunctionShaderPath selects a generated vertex shader and fills its constants. Both
 * compare against one AppliedFixedFunctionState, which records what was last sent, and skip part
 * of the repeated work. That record must therefore be updated after the comparisons that read it,
 * the key last of all.
 */
#include "Runtime/GfxDevice/d3d/FixedFunctionD3D9.h"
#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/d3d/ShaderConstantCacheD3D9.h"

namespace
{
// Indexed by a light's type: 0 spot, 1 directional, 2 point. BuildLightRegisters and the key's
// light kind bits use the same numbering.
const uint32_t kLightTypes[3] = {D3DLIGHT_SPOT, D3DLIGHT_DIRECTIONAL, D3DLIGHT_POINT};
// Indexed by the key's texture coordinate source. Sources 3 and 4 both ask for camera-space
// positions; source 3 gets an extra matrix later that takes them back to object space.
const uint32_t kTexCoordIndex[7] = {0, 1, D3DTSS_TCI_SPHEREMAP, D3DTSS_TCI_CAMERASPACEPOSITION, D3DTSS_TCI_CAMERASPACEPOSITION,
                                    D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTSS_TCI_CAMERASPACENORMAL};
const uint32_t kTransformFlags[4] = {D3DTTFF_DISABLE, D3DTTFF_COUNT2, D3DTTFF_COUNT3, D3DTTFF_COUNT4};
constexpr float kPi = 3.14159265358979f;

D3DCOLORVALUE Color(const float c[4]) { return D3DCOLORVALUE{c[0], c[1], c[2], c[3]}; }
D3DCOLORVALUE Color(const Vector4f& c) { return D3DCOLORVALUE{c.x, c.y, c.z, c.w}; }

void SetTextureState(IDirect3DDevice9* device, int unit, uint32_t index, uint32_t flags)
{
  device->SetTextureStageState(uint32_t(unit), D3DTSS_TEXCOORDINDEX, index);
  device->SetTextureStageState(uint32_t(unit), D3DTSS_TEXTURETRANSFORMFLAGS, flags);
}

// Gives the units beyond the key's count their own coordinate set and no transform. Going from
// three units to one resets units 1 to 7; an equal count means nothing to do. It reads the
// previous key, so it has to run before applied.key is overwritten.
void ResetUnusedUnits(IDirect3DDevice9* device, FixedFunctionKeyD3D9 key, const AppliedFixedFunctionState& applied)
{
  const int count = FixedFunctionKey::UnitCount(key);
  if (count == FixedFunctionKey::UnitCount(applied.key))
    return;
  for (int unit = count; unit < 8; ++unit)
    SetTextureState(device, unit, uint32_t(unit), 0);
}
}

FixedFunctionStateD3D9::FixedFunctionStateD3D9()
{
  // Unset lights are black and directional, so they add nothing if one is used by mistake of
  // index.
  for (GfxVertexLight& light : lights)
  {
    light = GfxVertexLight{};
    light.position = Vector4f(0, 0, 0, 1);
    light.spotDirection = Vector4f(0, 0, 1, 1);
    light.color = Vector4f(0, 0, 0, 1);
    light.type = 1;
  }
  for (Matrix4x4f& matrix : textureMatrices)
    matrix.ResetToIdentity();
}

void ResetFixedFunctionDeviceState(IDirect3DDevice9* device, const FixedFunctionMatricesD3D9& matrices, FixedFunctionStateD3D9& state)
{
  state.resetPending = false;
  device->SetTransform(D3DTS_WORLD, matrices.modelView.GetPtr());
  // The world transform already holds the whole model-view matrix, so the view transform is left
  // with just the z flip.
  Matrix4x4f flip = Matrix4x4f::Identity();
  flip(2, 2) = -1.0f;
  device->SetTransform(D3DTS_VIEW, flip.GetPtr());
  device->SetTransform(D3DTS_PROJECTION, matrices.projectionSent.GetPtr());
  device->SetRenderState(D3DRS_COLORVERTEX, 0);
  for (uint32_t light = 0; light < kD3DMaxLights; ++light)
    device->LightEnable(light, 0);
  device->SetRenderState(D3DRS_AMBIENT, 0);
  device->SetRenderState(D3DRS_LIGHTING, 0);
  device->SetRenderState(D3DRS_SPECULARENABLE, 0);
  for (int unit = 0; unit < 8; ++unit)
    SetTextureState(device, unit, uint32_t(unit), 0);
}

void ApplyFixedFunctionDirect3D(IDirect3DDevice9* device, const FixedFunctionMatricesD3D9& matrices, FixedFunctionKeyD3D9 key,
                                FixedFunctionStateD3D9& state, AppliedFixedFunctionState& applied, bool vertexProgramActive, bool immediateMode)
{
  using namespace FixedFunctionKey;
  // The flag is cleared inside the reset, so a pending reset is carried out once, ahead of the
  // state sent below.
  if (state.resetPending)
    ResetFixedFunctionDeviceState(device, matrices, state);
  if (!vertexProgramActive)
    device->SetTransform(D3DTS_WORLD, matrices.modelView.GetPtr());
  // An invalidated record says nothing of what this pipeline was last told (a lit
  // draw here, then generated-shader draws, would leave lighting on for an unlit one,
  // drawing its vertex colours black): everything below is sent once whole.
  const bool known = applied.pipelineKnown;

  const int colorMaterial = ColorMaterial(key);
  // Mode 0 ignores vertex colours, mode 1 uses them as the emissive colour, and mode 2 uses them
  // as both ambient and diffuse. The material supplies the remaining colours.
  if (!known || colorMaterial != ColorMaterial(applied.key))
  {
    if (colorMaterial == 0)
      device->SetRenderState(D3DRS_COLORVERTEX, 0);
    else if (colorMaterial == 1)
    {
      device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
      device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL);
      device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
      device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1);
      device->SetRenderState(D3DRS_COLORVERTEX, 1);
    }
    else if (colorMaterial == 2)
    {
      device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
      device->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
      device->SetRenderState(D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL);
      device->SetRenderState(D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_MATERIAL);
      device->SetRenderState(D3DRS_COLORVERTEX, 1);
    }
    else
      return;
  }

  if (!vertexProgramActive && (key & kLighting))
  {
    D3DMATERIAL9 material;
    material.Diffuse = Color(state.diffuse);
    material.Ambient = Color(state.ambient);
    material.Specular = Color(state.specular);
    material.Emissive = Color(state.emissive);
    material.Power = state.power;
    device->SetMaterial(&material);
  }

  // Parameters of active lights are sent on every call, but enabling follows the change in count:
  // going from three lights to one disables lights 1 and 2. Slots beyond the count are switched
  // off unconditionally when the record is not known.
  for (int index = 0; index < 8; ++index)
  {
    if (index < state.lightCount)
    {
      const GfxVertexLight& source = state.lights[index];
      D3DLIGHT9 light;
      // A type outside the table is treated as a point light.
      light.Type = source.type >= 0 && source.type < 3 ? kLightTypes[source.type] : D3DLIGHT_POINT;
      light.Diffuse = light.Specular = Color(source.color);
      light.Ambient = D3DCOLORVALUE{};
      light.Position = D3DVECTOR{source.position.x, source.position.y, source.position.z};
      light.Direction = D3DVECTOR{source.spotDirection.x, source.spotDirection.y, source.spotDirection.z};
      light.Range = source.range;
      light.Falloff = 1.0f;
      // Attenuation comes to 1 / (1 + quadratic x distance^2), with no linear part.
      light.Attenuation0 = 1.0f;
      light.Attenuation1 = 0.0f;
      light.Attenuation2 = source.quadraticAttenuation;
      // The light's angle is the whole cone: the inner cone is half of it.
      const float cone = source.spotAngle / 360.0f * 2.0f * kPi;
      // A spot angle of 90 degrees gives Phi 1.571 and Theta 0.785, both in radians.
      light.Theta = cone * 0.5f;
      light.Phi = cone;
      device->SetLight(uint32_t(index), &light);
      if (!known || index >= applied.lightCount)
        device->LightEnable(uint32_t(index), 1);
    }
    else if (!known || index < applied.lightCount)
      device->LightEnable(uint32_t(index), 0);
  }
  applied.lightCount = state.lightCount;

  // The ambient colour is not part of the key, so it needs a comparison of its own.
  if (memcmp(state.ambientColor, applied.ambient, sizeof(applied.ambient)) != 0)
  {
    device->SetRenderState(D3DRS_AMBIENT, ColorToD3DColor(state.ambientColor));
    memcpy(applied.ambient, state.ambientColor, sizeof(applied.ambient));
  }

  // The exclusive or leaves a bit set for each setting that differs. With an unknown record all
  // bits are set, and the three render states below are sent whatever the previous key says.
  const uint64_t changed = known ? key ^ applied.key : ~uint64_t(0);
  if (changed & kLighting)
    device->SetRenderState(D3DRS_LIGHTING, (key & kLighting) ? 1 : 0);
  if (changed & kSpecular)
    device->SetRenderState(D3DRS_SPECULARENABLE, (key & kSpecular) ? 1 : 0);
  if (changed & kNormalize)
    device->SetRenderState(D3DRS_NORMALIZENORMALS, (key & kNormalize) ? 1 : 0);

  const int units = UnitCount(key) > 8 ? 8 : UnitCount(key);
  for (int unit = 0; unit < units; ++unit)
  {
    // The table has seven entries, so a larger source falls back to the first coordinate set.
    int source = TexCoordSource(key, unit);
    if (source > 6)
      source = 0;
    uint32_t index = uint32_t(unit);
    uint32_t flags = 0;
    if (!vertexProgramActive)
    {
      // Immediate vertices carry one coordinate set per unit.
      index = immediateMode && source <= 1 ? uint32_t(unit) : kTexCoordIndex[source];
      // The projected flag is added to the coordinate count and makes Direct3D divide by the last
      // coordinate, as projected textures need.
      flags = kTransformFlags[MatrixMode(key, unit)] | ((state.projectedTextures >> unit) & 1 ? D3DTTFF_PROJECTED : 0u);
    }
    SetTextureState(device, unit, index, flags);
    if (!vertexProgramActive)
    {
      Matrix4x4f matrix = state.textureMatrices[unit];
      if (source == 3)
      {
        // Camera-space positions of the z-flipped view back to object space.
        Matrix4x4f flipped = matrices.modelView;
        for (int row = 0; row < 4; ++row)
          flipped(row, 2) = -flipped(row, 2);
        Matrix4x4f inverse;
        InvertGeneralMatrix(flipped, inverse);
        matrix = state.textureMatrices[unit] * inverse;
      }
      device->SetTransform(D3DTS_TEXTURE0 + uint32_t(unit), matrix.GetPtr());
    }
  }
  ResetUnusedUnits(device, key, applied);

  // A null shader hands vertex processing back to the built-in pipeline. The record forgets the
  // generated shader as well, so the shader path looks it up and sets it again.
  if (!vertexProgramActive)
    device->SetVertexShader(nullptr);
  applied.vertexShader = nullptr;
  applied.key = key;
  applied.pipelineKnown = true;
}

// Packs up to eight lights into four registers each, grouped by kind, and returns the number of
// registers filled. One spot and two point lights give counts of 1, 0 and 2, first registers of 0,
// 4 and 4, and a result of 12. The first registers are relative to the block's start, which the
// caller places at c60.
int BuildLightRegisters(const FixedFunctionStateD3D9& state, float out[8 * 16], int32_t counts[4][4], float firsts[4])
{
  memset(counts, 0, sizeof(int32_t) * 16);
  int written = 0;
  // Spot, directional, point, then kind 3, each kind in the device's order.
  const int order[4] = {0, 1, 2, 3};
  for (int kind : order)
  {
    firsts[kind] = float(4 * (written / 16));
    for (int index = 0; index < state.lightCount && index < 8; ++index)
    {
      const GfxVertexLight& light = state.lights[index];
      if (light.type != kind)
        continue;
      float* reg = out + written;
      reg[0] = light.position.x, reg[1] = light.position.y, reg[2] = light.position.z, reg[3] = 1.0f;
      // The direction is stored negated, pointing back against the light's beam.
      reg[4] = -light.spotDirection.x, reg[5] = -light.spotDirection.y, reg[6] = -light.spotDirection.z, reg[7] = 0.0f;
      reg[8] = light.color.x, reg[9] = light.color.y, reg[10] = light.color.z, reg[11] = 1.0f;
      if (kind == 0)
      {
        const float angle = light.spotAngle / 360.0f * 2.0f * kPi;
        // For a 90 degree cone, outer is cos 45 = 0.707, inner is cos 22.5 = 0.924 and the scale
        // is about 4.61. An angle of 0 makes both cosines equal, and the test then stores 0
        // instead of dividing by zero.
        const float outer = std::cos(angle / 2.0f), inner = std::cos(angle / 4.0f);
        reg[12] = inner != outer ? 1.0f / (inner - outer) : 0.0f;
        reg[13] = outer;
      }
      else
        reg[12] = reg[13] = 0.0f;
      reg[14] = light.range * light.range;
      reg[15] = light.quadraticAttenuation;
      written += 16;
      ++counts[kind][0];
    }
  }
  firsts[3] = 0.0f;   // c48.w
  // Four floats make one register.
  return written / 4;
}

// The key is changed in place: its light kind bits are rebuilt from the actual lights, and the
// caller sees the result. With a vertex program active nothing is touched.
void ApplyFixedFunctionShaderPath(IDirect3DDevice9* device, const FixedFunctionMatricesD3D9& matrices, FixedFunctionKeyD3D9& key,
                                  FixedFunctionStateD3D9& state, AppliedFixedFunctionState& applied, ShaderConstantCacheD3D9& constants,
                                  bool vertexProgramActive)
{
  using namespace FixedFunctionKey;
  if (vertexProgramActive)
    return;
  device->SetTransform(D3DTS_WORLD, matrices.modelView.GetPtr());
  // Clearing the bits first keeps old light kinds out of the shader lookup, so unlit keys do not
  // differ by lights that play no part.
  key &= ~kLightKinds;
  if (key & kLighting)
  {
    for (int index = 0; index < state.lightCount && index < 8; ++index)
    {
      const int kind = state.lights[index].type;
      if (kind >= 0 && kind <= 2)
        key |= kSpotLights << kind;
    }
  }
  // Starts from the flags of the last shader, since a repeated key skips the lookup that would
  // fill them. They decide below whether the normal matrix and specular colour are sent.
  uint32_t flags = applied.shaderFlags;
  // The common draw repeats the last key: no cache lookup then.
  if (key != applied.key || applied.vertexShader == nullptr)
  {
    IDirect3DVertexShader9* shader = GetFixedFunctionVertexShader(key, device, flags);
    // Different keys may lead to the same shader, and the device call is then saved.
    if (shader != applied.vertexShader)
    {
      device->SetVertexShader(shader);
      applied.vertexShader = shader;
    }
    applied.shaderFlags = flags;
  }

  // Unchanged transforms cost nothing: several registers at once would always be queued.
  const bool sameMatrices = applied.transformsKnown && (applied.transformsGeneration == matrices.generation ||
                                                        (memcmp(applied.transforms + 16, matrices.modelView.GetPtr(), 64) == 0 &&
                                                         memcmp(applied.transformsProjection, matrices.deviceProjection.GetPtr(), 64) == 0));
  applied.transformsGeneration = matrices.generation;
  // An equal generation settles the question cheaply; otherwise the matrices themselves are
  // compared, so a new generation with the same contents does not cause a new product. The product
  // goes to c0 to c3, transposed, and the model-view matrix to c4 to c7 as stored.
  if (!sameMatrices)
  {
    Matrix4x4f mvp = matrices.deviceProjection * matrices.modelView;
    mvp.TransposeInPlace();
    memcpy(applied.transforms, mvp.GetPtr(), 64);
    memcpy(applied.transforms + 16, matrices.modelView.GetPtr(), 64);
    memcpy(applied.transformsProjection, matrices.deviceProjection.GetPtr(), 64);
    applied.transformsKnown = true;
  }
  // Unchanged matrices with an unchanged cache stamp skip even the look into the cache. In other
  // cases Holds decides whether the eight registers need sending.
  if (!(sameMatrices && applied.transformsStamp == constants.GetStamp()) && !constants.Holds(0, applied.transforms, 8))
    constants.SetValues(0, applied.transforms, 8);
  applied.transformsStamp = constants.GetStamp();
  if (flags & kVFFlagNormalMatrix)
  {
    // Normals need the inverse transpose to stay perpendicular to their surface under uneven
    // scaling.
    Matrix4x4f inverse;
    InvertAffineMatrix(matrices.modelView, inverse);
    inverse.TransposeInPlace();
    if (state.normalizationMode == 2)
    {
      // A uniform world scale of 2 leaves a factor of 1/2 in the inverse, and multiplying by the X
      // axis length of 2 cancels it. Just one axis is measured, so this is exact for uniform
      // scale.
      const float scale = Magnitude(matrices.world.GetAxisX());
      for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
          inverse(row, column) *= scale;
    }
    if (!constants.Holds(8, inverse.GetPtr(), 4))
      constants.SetValues(8, inverse.GetPtr(), 4);
  }
  const float c45[4] = {0.0f, 4.0f, 1.0f, 0.5f};
  constants.SetValues(45, c45, 1);

  if (key & kLighting)
  {
    // With mode 2 the vertex colour stands in for the ambient material, so the product cannot be
    // formed here: the scene's ambient goes to c57 and c44 carries the emissive colour alone.
    // Otherwise ambient 0.2 x material 0.5 + emissive 0.1 gives 0.2, with the emissive part left
    // out in mode 1.
    float c44[4];
    const int colorMaterial = ColorMaterial(key);
    if (colorMaterial == 2)
    {
      constants.SetValues(57, state.ambientClamped, 1);
      memcpy(c44, state.emissive, sizeof(c44));
    }
    else
      for (int i = 0; i < 4; ++i)
        c44[i] = state.ambientClamped[i] * state.ambient[i] + (colorMaterial == 1 ? 0.0f : state.emissive[i]);
    constants.SetValues(44, c44, 1);
    memcpy(applied.ambient, state.ambientColor, sizeof(applied.ambient));
    constants.SetValues(46, state.diffuse, 1);
    device->SetVertexShaderConstantF(46, state.diffuse, 1);
    if (flags & kVFFlagSpecularColor)
    {
      // The fourth component carries the specular power in place of the colour's alpha.
      const float c47[4] = {state.specular[0], state.specular[1], state.specular[2], state.power};
      constants.SetValues(47, c47, 1);
    }
    float lights[8 * 16];
    int32_t counts[4][4];
    float firsts[4];
    const int registers = BuildLightRegisters(state, lights, counts, firsts);
    // One integer register for each light kind, with the count in its first component. Zero counts
    // are sent too, so an earlier draw's lights do not linger.
    device->SetVertexShaderConstantI(0, &counts[0][0], 4);
    // Eight lights fill 32 registers, c60 to c91.
    if (registers > 0)
      constants.SetValues(60, lights, registers);
    constants.SetValues(48, firsts, 1);
    applied.lightCount = state.lightCount;
  }

  const int units = UnitCount(key) > 8 ? 8 : UnitCount(key);
  for (int unit = 0; unit < units; ++unit)
  {
    // Each unit owns four registers from c12 on; unit 7 ends at c43, just below the lighting
    // constants. Mode 0 uses no matrix, so none is sent.
    if (MatrixMode(key, unit) != 0)
      constants.SetValues(12 + 4 * unit, state.textureMatrices[unit].GetPtr(), 4);
    SetTextureState(device, unit, uint32_t(unit), (state.projectedTextures >> unit) & 1 ? D3DTTFF_PROJECTED : 0u);
  }
  ResetUnusedUnits(device, key, applied);
  applied.key = key;
  // Holds for a draw without lighting, textures or normal matrix, whose remaining varying input
  // here is the transforms. The generation and stamp stored next identify the matrices and
  // constants it was made with.
  applied.repeatable = applied.vertexShader != nullptr && !(key & kLighting) && units == 0 && !(flags & kVFFlagNormalMatrix);
  applied.repeatGeneration = matrices.generation;
  applied.repeatStamp = constants.GetStamp();
}
