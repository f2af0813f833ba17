#pragma once
// A texture property as a pass binds it: which texture, how it is sampled and the
// texture matrix; and the 80-byte record the device applies per stage.

#include <cstdint>
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

struct TexEnvDeviceData
{
  TextureID textureID;
  int32_t nameID;        // the stage unit (or the property id, as the caller fills it)
  float mipBias;
  uint32_t flags;        // bits 0-3 dimension, 4-7 texgen, bit 8 identity matrix
  Matrix4x4f matrix;

  int GetDimension() const { return int(flags & 15); }
  int GetTexGen() const { return int((flags >> 4) & 15); }
  bool IsIdentityMatrix() const { return (flags & 0x100) != 0; }
};
static_assert(sizeof(TexEnvDeviceData) == 80);

class PropertySheet;
class TexEnv;

// What a sheet needs of a texture object to bind it (filled by the texture's owner,
// which sits above the device layer).
struct TexEnvTextureInfo
{
  TextureID textureID = 0;
  int dimension = kTexDim2D;
  float texelSizeX = 1.0f, texelSizeY = 1.0f;
  int deviceWidth = 1, deviceHeight = 1;
  float uvScaleX = 1.0f, uvScaleY = 1.0f;
  float mipBias = 0.0f;
  // The texture object, when there is one: the environment joins its list of users
  // (through the links below) so it hears of new mip bias and UV scale values.
  void* textureObject = nullptr;
};

// How environments join and leave a texture object's list of users; installed by
// the shader runtime, which sees the texture classes. An environment unlinks through
// the links it was linked with, so they must outlive it (a static table does).
struct TexEnvTextureLinks
{
  void (*Link)(void* texture, TexEnv* env);
  void (*Unlink)(void* texture, TexEnv* env);
};
const TexEnvTextureLinks* SetTexEnvTextureLinks(const TexEnvTextureLinks* links);

// "NONE", "1D", "2D", "3D", "cubemap", "any"; "NONE" outside 0..5.
const char* GetTexDimensionName(int dimension);
// Logs the mismatch unless declared is "any" or the two agree.
void ReportTexEnvDimensionMismatch(int textureDimension, int declaredDimension);

class TexEnv
{
public:
  TexEnv();
  // From a texture property declaration: its default texture, texture-matrix
  // property (-1 none), dimension and texgen.
  TexEnv(int defaultTextureName, int matrixPropertyID, int dimension, int texGenMode);
  // The copy belongs to no sheet until the copying sheet claims it.
  TexEnv(const TexEnv& other);
  TexEnv& operator=(const TexEnv&) = delete;
  ~TexEnv();

  // The texture object it is linked to, or null; the texture calls Forget as it goes.
  void* GetTextureObject() const { return m_TextureObject; }
  void ForgetTextureObject()
  {
    m_TextureObject = nullptr;
    m_TextureLinks = nullptr;
  }
  void UnlinkTextureObject() { LinkTo(nullptr); }

  // Device id and dimension only (the built-in textures); resets UV scale and bias.
  void SetTexture(TextureID id, int dimension);
  // The full form; id 0 falls back to the default texture. With info, its UV scale
  // and bias are taken and the dimensions checked.
  void SetTexture(TextureID id, int dimension, const TexEnvTextureInfo* info, Vector4f* scaleOffset);
  void SetTextureIDAndUVScale(TextureID id, float u, float v);

  void SetTexGen(int texGen) { m_TexGenMode = texGen; }
  void SetTexGenMode(int texGen) { m_TexGenMode = texGen; }
  void SetMipBias(float bias);
  void SetUVScale(float u, float v);
  void SetScale(float x, float y);
  void SetOffset(float x, float y);
  void SetPivot(float x, float y);
  void SetRotation(float degrees);
  void SetTransformComponent(int index, float value);
  void SetMatrix(const Matrix4x4f& matrix);
  void ResetTransform();
  void SetMatrixPropertyID(int id) { matrixPropertyID = id; m_IdentityMatrix = false; }

  TextureID GetTextureID() const { return m_TextureID; }
  TextureID GetAssignedTextureID() const { return m_AssignedTextureID; }
  int GetDimension() const { return m_TextureDimension; }
  int GetDeclaredDimension() const { return m_DeclaredDimension; }
  int GetTexGen() const { return m_TexGenMode; }
  float GetMipBias() const { return m_MipBias; }
  const Matrix4x4f& GetMatrix() const { return m_Matrix; }
  // The sheet's matrix property when one is named, else the own matrix.
  Matrix4x4f GetMatrix(const PropertySheet* sheet) const;
  bool IsIdentityMatrix() const { return m_IdentityMatrix; }
  Vector2f GetScale() const { return m_Scale; }
  Vector2f GetOffset() const { return m_Offset; }
  Vector2f GetPivot() const { return m_Pivot; }
  float GetRotation() const { return m_Rotation; }
  Vector2f GetUVScale() const { return m_UVScale; }
  int GetDefaultTextureName() const { return m_DefaultTextureName; }
  PropertySheet* GetOwnerSheet() const { return m_OwnerSheet; }
  void SetOwnerSheet(PropertySheet* sheet) { m_OwnerSheet = sheet; }
  void SetScaleOffsetVector(Vector4f* vector) { m_ScaleOffsetVector = vector; }

  // Fills the record for one stage (zeroed first) and returns the identity bit
  // (0x100 or 0). An environment without texture takes the default texture of its
  // declared dimension, and follows it when the defaults are made again for another device.
  int PrepareDeviceData(int unit, const PropertySheet* sheet, TexEnvDeviceData& out);

  int matrixPropertyID = -1;   // the texture-matrix property, -1 none

private:
  void ComputeTransform();
  // The default texture's id (0 when none), its dimension into the argument.
  TextureID DefaultTextureID(int& dimension) const;

  int m_TextureDimension = kTexDimNone;
  int m_DeclaredDimension = kTexDimAny;
  TextureID m_AssignedTextureID = 0;
  TextureID m_TextureID = 0;
  PropertySheet* m_OwnerSheet = nullptr;
  Vector4f* m_ScaleOffsetVector = nullptr;
  Vector2f m_UVScale{1.0f, 1.0f};
  float m_MipBias = 0.0f;
  Matrix4x4f m_Matrix;
  Vector2f m_Scale{1.0f, 1.0f};
  Vector2f m_Offset{0.0f, 0.0f};
  Vector2f m_Pivot{0.0f, 0.0f};
  float m_Rotation = 0.0f;
  bool m_IdentityMatrix = true;
  int m_TexGenMode = kTexGenDisabled;
  int m_DefaultTextureName = -1;
  bool m_TookDefaultTexture = false;
  void* m_TextureObject = nullptr;
  const TexEnvTextureLinks* m_TextureLinks = nullptr;

  void LinkTo(void* texture);
};

// Binds a prepared record on the real device: texture, transform (units 0-7), bias.
void ApplyTexEnvDeviceData(int unit, const TexEnvDeviceData& data);
bool IsTexEnvDimensionSupported(int unit, int dimension);

// The built-in default texture id of a dimension; 0 until one is installed.
TextureID GetTexEnvDefaultTextureID(int dimension);
void SetTexEnvDefaultTextureID(int dimension, TextureID id);
