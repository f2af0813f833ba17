/*
 * Holds two views of the same material: m_SubstanceMaterial is the stored reference, and
 * m_Material is a raw pointer cached from it that can be read without loading. In the same way
 * m_Format is the wanted storage, while m_TextureParameters describes the last upload or, with
 * width 0, asks for a new device texture. The flag bits tell which of these states the object is
 * in.
 */
#pragma once
// The texture that shows one output of a ProceduralMaterial. It keeps no pixels:
// the processing system hands it each computed output on the main thread, which it
// uploads to its device texture and gives back to the engine.
#include <vector>
#include "Platform/ProceduralEngine/ProceduralEngine.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture.h"

class ProceduralMaterial;

// UploadSubstanceData fills this with a brace list, so a change to the order of the fields must be
// made there too.
struct TextureParameters
{
  int width = 0;
  int height = 0;
  int mipLevels = 0;
  // Matches the format that the default m_Format of 0 leads to.
  int textureFormat = 12;

  static const char* GetTypeString() { return "TextureParameters"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(width, "width");
    transfer.Transfer(height, "height");
    transfer.Transfer(mipLevels, "mipLevels");
    transfer.Transfer(textureFormat, "textureFormat");
  }
};

// 5 (ARGB32) when stored raw, else 12 (DXT5).
int GetDefaultProceduralTextureFormat(int format);

class ProceduralTexture : public Texture
{
  DECLARE_ENGINE_CLASS(ProceduralTexture, Texture, 186)
  DECLARE_OBJECT_SERIALIZE()
public:
  // Separate bits, tested with a mask. The first says that an upload has taken place and m_TexID
  // is in use, the second that the next upload must also replace the original in the material.
  enum : int { kFlagDeviceTexture = 2, kFlagTakeOverOriginal = 4 };

  ProceduralTexture(MemoryLabel label, CreationKind kind);
  ~ProceduralTexture() override;

  void Awake(AwakeReason reason) override;
  int GetDimension() const override { return 2; }
  bool ExtractImage(ImageBuffer*, int = 0) const override { return false; }
  int GetDataWidth() const override { return m_TextureParameters.width; }
  int GetDataHeight() const override { return m_TextureParameters.height; }
  bool HasMipMap() const override { return m_TextureParameters.mipLevels != 1; }
  void ReuploadToDevice() override { UploadBakedData(); }
  bool IsGarbageScanLeaf() const override { return true; }

  bool UploadBakedData();
  void UploadSubstanceData(SubstanceTextureRecord& record, bool keepData);
  void TakeOverOriginal();
  ProceduralTexture* CloneForMaterial(ProceduralMaterial* material);
  void ResetForRegeneration();
  ProceduralMaterial* GetSubstanceMaterial();
  // Does not load and can be null. SubstanceSystem::Update skips the upload of a texture for which
  // this is null.
  ProceduralMaterial* GetSubstanceMaterialPointer() const { return m_Material; }
  void SetSubstanceMaterial(ProceduralMaterial* material);

  UInt64 GetSubstanceTextureUID() const { return m_SubstanceTextureUID; }
  void SetSubstanceTextureUID(UInt64 uid) { m_SubstanceTextureUID = uid; }
  unsigned GetUIDHigh() const { return unsigned(m_SubstanceTextureUID >> 32); }
  unsigned GetUIDLow() const { return unsigned(m_SubstanceTextureUID); }
  // Keeps the upper half: 0x0000000500000007 with uid 9 becomes 0x0000000500000009.
  void SetUIDLow(unsigned uid) { m_SubstanceTextureUID = (m_SubstanceTextureUID & 0xFFFFFFFF00000000ull) | uid; }
  unsigned GetSourceUID() const { return m_SourceUID; }
  void SetSourceUID(unsigned uid) { m_SourceUID = uid; }
  int GetType() const { return m_Type; }
  void SetType(int type) { m_Type = type; }
  int GetAlphaSource() const { return m_AlphaSource; }
  void SetAlphaSource(int source) { m_AlphaSource = source; }
  int GetFormat() const { return m_Format; }
  void SetFormat(int format);
  int GetTextureFlags() const { return m_TextureFlags; }
  const TextureParameters& GetTextureParameters() const { return m_TextureParameters; }
  int GetCopiedFromTextureID() const { return m_CopiedFromTexID; }

private:
  PPtr<ProceduralMaterial> m_SubstanceMaterial;
  // Not stored and not owned. It is set by SetSubstanceMaterial, GetSubstanceMaterial and the
  // destructor, so loading alone leaves it null.
  ProceduralMaterial* m_Material = nullptr;
  UInt64 m_SubstanceTextureUID = 0;
  unsigned m_SourceUID = 0;
  int m_Type = 0;
  int m_AlphaSource = 0;
  int m_TextureFlags = 0;
  int m_Format = 0;
  TextureParameters m_TextureParameters;
  std::vector<UInt8> m_BakedData;
  TextureParameters m_BakedParameters;
  // The original's m_TexID at the time of cloning. It serves for comparison; this object does not
  // own that texture.
  int m_CopiedFromTexID = 0;
};
