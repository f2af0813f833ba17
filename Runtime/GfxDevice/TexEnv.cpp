/*
 * Holds the state of one texture property and flattens it into the record that a device stage
 * applies. Setters change a TexEnv; PrepareDeviceData then picks the texture, matrix and flags,
 * and ApplyTexEnvDeviceData sends that record to the real device. Scale, offset, pivot and
 * rotation are folded into m_Matrix as they change, while the UV scale is multiplied in only when
 * the record is filled. The default texture table and the installed links are shared by all
 * environments; without links an environment still takes a texture's id but does not join its
 * users.
 */
#include "Runtime/GfxDevice/TexEnv.h"
#include <cmath>
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnvBinding.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include <cstring>

namespace
{
// Written when the built-in textures are made, read when a stage binds.
TextureID s_DefaultTextureIDs[6] = {};
// constinit sets the slot up before any static constructor runs, so an environment made that early
// can already read it.
constinit ServiceSlot<const TexEnvTextureLinks> s_Links;

bool NearlyEqual(float a, float b) { return std::fabs(a - b) < 1e-6f; }
}

const char* GetTexDimensionName(int dimension)
{
  static const char* const kNames[6] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
  return dimension >= 0 && dimension < 6 ? kNames[dimension] : kNames[0];
}

void ReportTexEnvDimensionMismatch(int textureDimension, int declaredDimension)
{
  // This only logs; SetTexture has stored the texture by then. Dimension 4 against a declared 2 is
  // reported as a cubemap assigned to a 2D property.
  if (declaredDimension == kTexDimAny || textureDimension == declaredDimension)
    return;
  ErrorString(FormatToString("Error assigning %s texture to %s texture property: Dimensions must match", GetTexDimensionName(textureDimension),
                             GetTexDimensionName(declaredDimension)));
}

TextureID GetTexEnvDefaultTextureID(int dimension)
{
  return dimension >= 0 && dimension < 6 ? s_DefaultTextureIDs[dimension] : 0;
}

void SetTexEnvDefaultTextureID(int dimension, TextureID id)
{
  if (dimension >= 0 && dimension < 6)
    s_DefaultTextureIDs[dimension] = id;
}

const TexEnvTextureLinks* SetTexEnvTextureLinks(const TexEnvTextureLinks* links) { return s_Links.Install(links); }

void TexEnv::LinkTo(void* texture)
{
  if (texture == m_TextureObject)
    return;
  // Unlinked through the links it was linked with: the slot may be empty by now.
  if (m_TextureObject != nullptr && m_TextureLinks->Unlink != nullptr)
    m_TextureLinks->Unlink(m_TextureObject, this);
  // Cleared before the slot is read, so with no links installed the environment ends up unlinked
  // instead of keeping a texture it has not joined.
  m_TextureObject = nullptr;
  m_TextureLinks = nullptr;
  const TexEnvTextureLinks* links = s_Links.Get();
  if (texture != nullptr && links != nullptr && links->Link != nullptr)
  {
    links->Link(texture, this);
    m_TextureObject = texture;
    m_TextureLinks = links;
  }
}

TexEnv::~TexEnv()
{
  LinkTo(nullptr);
}

TexEnv::TexEnv()
{
  m_Matrix.ResetToIdentity();
}

TexEnv::TexEnv(int defaultTextureName, int matrixProperty, int dimension, int texGenMode)
  : matrixPropertyID(matrixProperty), m_TextureDimension(dimension), m_DeclaredDimension(dimension),
    m_IdentityMatrix(matrixProperty == -1), m_TexGenMode(texGenMode), m_DefaultTextureName(defaultTextureName)
{
  m_Matrix.ResetToIdentity();
}

TexEnv::TexEnv(const TexEnv& other)
  : matrixPropertyID(other.matrixPropertyID), m_TextureDimension(other.m_TextureDimension), m_DeclaredDimension(other.m_DeclaredDimension),
    m_AssignedTextureID(other.m_AssignedTextureID), m_TextureID(other.m_TextureID), m_UVScale(other.m_UVScale), m_MipBias(other.m_MipBias),
    m_Matrix(other.m_Matrix), m_Scale(other.m_Scale), m_Offset(other.m_Offset), m_Pivot(other.m_Pivot), m_Rotation(other.m_Rotation),
    m_IdentityMatrix(other.m_IdentityMatrix), m_TexGenMode(other.m_TexGenMode), m_DefaultTextureName(other.m_DefaultTextureName),
    m_TookDefaultTexture(other.m_TookDefaultTexture)
{
  // The copy joins the texture's users under its own address, so that its destructor has an entry
  // of its own to remove. The owner sheet and the scale-offset vector stay behind, as they belong
  // to the original's sheet.
  LinkTo(other.m_TextureObject);
}

TextureID TexEnv::DefaultTextureID(int& dimension) const
{
  const int name = m_DefaultTextureName;
  if (name == -1)
    return 0;
  const TexEnv* env = nullptr;
  // The top two bits tell built-in ids from ordinary property ids. 0xC0000003 has both set and
  // names built-in texture 3, 0x80000003 has one set and gives 0, and a plain id such as 12 is
  // looked up in the global properties. On a return of 0 from here the dimension is left as it
  // was.
  if ((unsigned(name) & 0xC0000000u) != 0)
  {
    // Only a texture id names a built-in texture; a vector or matrix id, or an index
    // past the table, binds nothing.
    const int index = name & 0x3FFFFFFF;
    if ((unsigned(name) & 0xC0000000u) != 0xC0000000u || index >= kBuiltinTexEnvParamCount || !HasGfxDevice())
      return 0;
    env = &GetGfxDevice().GetBuiltinParamValues().GetTexEnvParam(index);
  }
  else
    env = GetGlobalProperties().FindTexEnv(name);
  if (env == nullptr)
    return 0;
  dimension = env->GetDimension();
  return env->GetTextureID();
}

void TexEnv::SetTexture(TextureID id, int dimension)
{
  SetTexture(id, dimension, nullptr, m_ScaleOffsetVector);
}

void TexEnv::SetTexture(TextureID id, int dimension, const TexEnvTextureInfo* info, Vector4f* scaleOffset)
{
  // Keeps the id as it was asked for, even 0, while m_TextureID below may hold the default texture
  // instead.
  m_AssignedTextureID = id;
  m_ScaleOffsetVector = scaleOffset;
  // A default texture is bound with its own dimension: a stage set with none would bind
  // nothing on a device that binds by dimension, and sample the unit's last texture.
  m_TextureDimension = dimension;
  m_TextureID = id != 0 ? id : DefaultTextureID(m_TextureDimension);
  m_TookDefaultTexture = false;
  // Reset first, so a texture set without info does not inherit the scale and bias of the one
  // before it.
  m_UVScale = Vector2f(1.0f, 1.0f);
  m_MipBias = 0.0f;
  if (info != nullptr)
  {
    m_UVScale = Vector2f(info->uvScaleX, info->uvScaleY);
    m_MipBias = info->mipBias;
    if (info->textureObject != nullptr)
      LinkTo(info->textureObject);
    ReportTexEnvDimensionMismatch(info->dimension, m_DeclaredDimension);
  }
}

void TexEnv::SetTextureIDAndUVScale(TextureID id, float u, float v)
{
  m_TextureID = id;
  m_TookDefaultTexture = false;
  m_MipBias = 0.0f;
  // Leaving the old texture's users keeps its later updates from overwriting the scale and bias
  // set here.
  LinkTo(nullptr);
  m_ScaleOffsetVector = nullptr;
  m_UVScale = Vector2f(u, v);
}

void TexEnv::SetMipBias(float bias)
{
  m_MipBias = bias;
  if (m_OwnerSheet != nullptr)
    m_OwnerSheet->MarkChanged();
}

void TexEnv::SetUVScale(float u, float v)
{
  m_UVScale = Vector2f(u, v);
  if (m_ScaleOffsetVector != nullptr)
    *m_ScaleOffsetVector = Vector4f(u * m_Scale.x, v * m_Scale.y, m_Offset.x, m_Offset.y);
  if (m_OwnerSheet != nullptr)
    m_OwnerSheet->MarkChanged();
}

void TexEnv::ComputeTransform()
{
  float c = 1.0f, s = 0.0f;
  if (m_Rotation != 0.0f)
  {
    const float a = m_Rotation / 360.0f * 2.0f * 3.1415927f;
    c = std::cos(a);
    s = std::sin(a);
  }
  Matrix4x4f& m = m_Matrix;
  for (float& f : m.m_Data)
    f = 0.0f;
  m(0, 0) = c * m_Scale.x;
  m(1, 0) = -(s * m_Scale.x);
  m(0, 1) = s * m_Scale.y;
  m(1, 1) = c * m_Scale.y;
  m(2, 2) = 1.0f;
  m(3, 3) = 1.0f;
  // The translation is chosen so that the pivot lands on pivot plus offset. With 90 degrees, unit
  // scale, no offset and a pivot of (0.5, 0.5) it comes to (0, 1), so (u, v) maps to (v, 1 - u)
  // and the centre stays in place.
  m(0, 3) = m_Pivot.x + m_Offset.x - c * m_Scale.x * m_Pivot.x - s * m_Scale.y * m_Pivot.y;
  m(1, 3) = s * m_Scale.x * m_Pivot.x + (m_Pivot.y + m_Offset.y) - c * m_Scale.y * m_Pivot.y;
}

void TexEnv::SetScale(float x, float y)
{
  if (NearlyEqual(x, 1.0f) && NearlyEqual(y, 1.0f))
    m_Scale = Vector2f(1.0f, 1.0f);
  else
  {
    m_Scale = Vector2f(x, y);
    // The flag is cleared here but not set again for a scale of 1, because the offset or rotation
    // may still differ from the identity. ResetTransform is what restores it.
    m_IdentityMatrix = false;
  }
  ComputeTransform();
}

void TexEnv::SetOffset(float x, float y)
{
  if (NearlyEqual(x, 0.0f) && NearlyEqual(y, 0.0f))
    m_Offset = Vector2f(0.0f, 0.0f);
  else
  {
    m_Offset = Vector2f(x, y);
    m_IdentityMatrix = false;
  }
  ComputeTransform();
}

void TexEnv::SetPivot(float x, float y)
{
  // The identity flag can stay: with unit scale and no rotation the pivot cancels out, as in 0.5 +
  // 0 - 0.5 = 0.
  m_Pivot = Vector2f(x, y);
  ComputeTransform();
}

void TexEnv::SetRotation(float degrees)
{
  if (!(std::fabs(degrees) < 1e-6f))
    m_IdentityMatrix = false;
  m_Rotation = degrees;
  ComputeTransform();
}

void TexEnv::SetTransformComponent(int index, float value)
{
  m_IdentityMatrix = false;
  switch (index)
  {
  case 0: m_Scale.x = value; break;
  case 1: m_Scale.y = value; break;
  case 2: m_Offset.x = value; break;
  case 3: m_Offset.y = value; break;
  case 4: m_Pivot.x = value; break;
  case 5: m_Pivot.y = value; break;
  case 6: m_Rotation = value; break;
  default: return;
  }
  if (m_Rotation != 0.0f)
    ComputeTransform();
  else
  {
    m_Matrix(0, 0) = m_Scale.x;
    m_Matrix(1, 1) = m_Scale.y;
    m_Matrix(0, 3) = m_Offset.x;
    m_Matrix(1, 3) = m_Offset.y;
  }
}

void TexEnv::SetMatrix(const Matrix4x4f& matrix)
{
  // GetMatrix(sheet) prefers a named property, so the name has to go or the new matrix would be
  // ignored. A later SetScale, SetOffset, SetPivot or SetRotation rebuilds m_Matrix and discards
  // this one.
  matrixPropertyID = -1;
  m_Matrix = matrix;
  m_IdentityMatrix = false;
}

void TexEnv::ResetTransform()
{
  matrixPropertyID = -1;
  m_Matrix.ResetToIdentity();
  m_IdentityMatrix = true;
  m_Scale = Vector2f(1.0f, 1.0f);
  m_Offset = m_Pivot = Vector2f(0.0f, 0.0f);
  m_Rotation = 0.0f;
}

Matrix4x4f TexEnv::GetMatrix(const PropertySheet* sheet) const
{
  if (matrixPropertyID != -1)
    return (sheet != nullptr ? *sheet : GetGlobalProperties()).GetMatrix(matrixPropertyID);
  return m_Matrix;
}

int TexEnv::PrepareDeviceData(int unit, const PropertySheet* sheet, TexEnvDeviceData& out)
{
  std::memset(&out, 0, sizeof(out));
  // A default taken once is the last device's texture: the shared default environments
  // outlive it.
  if (m_TextureID == 0 || m_TookDefaultTexture)
  {
    // Looked up again on each call while a default is in use. If the table still holds 0, the mark
    // stays clear and the zero id causes another try next time.
    m_TextureID = GetTexEnvDefaultTextureID(m_DeclaredDimension);
    m_TookDefaultTexture = m_TextureID != 0;
    if (m_TextureDimension == kTexDimNone || m_TextureDimension == kTexDimAny)
      m_TextureDimension = kTexDim2D;
  }
  out.textureID = m_TextureID;
  out.nameID = unit;
  out.mipBias = m_MipBias;
  out.flags = uint32_t(m_TextureDimension & 0xF) | (uint32_t(m_TexGenMode & 0xF) << 4);
  out.matrix = GetMatrix(sheet);
  // A matrix from a property may hold anything, so it is not reported as identity.
  bool identity = m_IdentityMatrix && matrixPropertyID == -1;
  if (m_UVScale.x != 1.0f || m_UVScale.y != 1.0f)
  {
    identity = false;
    for (int c = 0; c < 4; ++c)
    {
      // Scaling whole rows applies the UV scale after the texture matrix, translation included: a
      // UV scale of 0.5 turns an offset of 0.25 into 0.125.
      out.matrix(0, c) *= m_UVScale.x;
      out.matrix(1, c) *= m_UVScale.y;
    }
  }
  if (identity)
    out.flags |= 0x100u;
  return identity ? 0x100 : 0;
}

void ApplyTexEnvDeviceData(int unit, const TexEnvDeviceData& data)
{
  // Reads the record alone, so changes made to the environment after it was prepared have no
  // effect here.
  GfxDevice& device = GetRealGfxDevice();
  device.SetTexture(unit, data.textureID, data.GetDimension());
  if (unit >= 0 && unit < 8)
    device.SetTextureTransform(unit, data.GetDimension(), data.GetTexGen(), data.IsIdentityMatrix(), data.matrix.GetPtr());
  device.SetTextureBias(unit, data.mipBias);
}

bool IsTexEnvDimensionSupported(int, int dimension)
{
  // Only volume and cube textures depend on a capability; other values pass, and the unit plays no
  // part.
  if (dimension == kTexDim3D && !gGraphicsCaps.hasVolumeTextures)
    return false;
  if (dimension == kTexDimCUBE && !gGraphicsCaps.hasCubeMaps)
    return false;
  return true;
}

TexEnv* TexEnvBinding::GetTexEnv(const PropertySheet* sheet) const
{
  const PropertySheet& props = sheet != nullptr ? *sheet : GetGlobalProperties();
  TexEnv* env = props.GetTexEnvWithSource(textureName, kTexDimAny);
  // This changes the environment the sheet returned, not a copy, so the name stays on it after the
  // call. A matrixName of -1 leaves its present matrix property alone.
  if (matrixName != -1)
    env->SetMatrixPropertyID(matrixName);
  return env;
}

void TexEnvBinding::GetDimensionAndTexGen(const PropertySheet* sheet, int& dimension, int& texGen) const
{
  (sheet != nullptr ? *sheet : GetGlobalProperties()).GetTexDimensionAndTexGen(textureName, dimension, texGen);
}
