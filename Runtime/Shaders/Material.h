#pragma once
// A material: a shader and values for its properties. The saved properties are the
// asset's own values; the runtime sheet, made lazily from the shader's defaults and
// the saved values, is what passes read. Setting a pass may replay a device command
// list recorded the last time the same pass was set with the same keywords and fog.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"
#include "Runtime/Utilities/IntrusiveListNode.h"
#include <vector>

class GfxCommandList;
class PropertySheet;
class Shader;
struct ShaderChannelAssigns;
class Texture;

class Material : public NamedObject
{
  DECLARE_ENGINE_CLASS(Material, NamedObject, 21)
  DECLARE_OBJECT_SERIALIZE()
public:
  enum : unsigned { kFixedQueueBit = 0x80000000u, kDefaultRenderQueue = 2000 };

  // Recorded device state of one pass.
  struct PassCacheEntry
  {
    GfxCommandList* recordedCommands;   // one counted reference
    const ShaderChannelAssigns* channels;
    ShaderKeywordSet keywords;
    int fogMode;
    bool replayed;   // played again at least once since it was recorded
  };

  Material(MemoryLabel label, CreationKind kind);
  ~Material() override;

  void Awake(AwakeReason reason) override;
  void Reset() override;
  int EstimateMemoryBytes() const override;

  static Material* CreateWithShader(Shader* shader, int hideFlags);
  static Material* CreateWithMaterial(Material* source, int hideFlags);
  static Material* CreateWithShaderText(const EngineString& text, int hideFlags);
  // A renderer's own copy, named with " (Instance)"; the owner's existing copy comes back.
  static Material* InstantiateForOwner(Material* material, Object* owner, bool allowInEditMode = true);
  // The object an instance copy starts from: a new plain material; procedural
  // materials make a copy of their own kind.
  virtual Material* MakeInstanceCopy();

  Shader* GetShader() const;
  int GetShaderID() const { return m_Shader.GetInstanceID(); }
  void SetShader(Shader* shader);
  // Only the reference, no defaults or sheet: tools writing a material asset.
  void SetShaderReference(Shader* shader);
  int GetPassCount() const;
  EngineString GetTag(const EngineString& tag, bool firstSubShaderOnly, const EngineString& defaultValue) const;
  // The shader name m_Shader's runtime shader declares for the dependency, or null.
  const char* GetShaderDependency(const char* name) const;

  float GetFloat(int id);
  void SetFloat(int id, float value);
  ColorRGBAf GetColor(int id);
  void SetColor(int id, const ColorRGBAf& color);
  void SetColorIndexed(int id, int component, float value);
  Matrix4x4f GetMatrix(int id);
  void SetMatrix(int id, const Matrix4x4f& matrix);
  bool HasProperty(int id);
  Texture* GetTexture(int id) const;
  void SetTexture(int id, Texture* texture);
  Vector2f GetTextureOffset(int id);
  Vector2f GetTextureScale(int id);
  Vector2f GetTexturePivot(int id);
  void SetTextureOffset(int id, const Vector2f& offset);
  void SetTextureScale(int id, const Vector2f& scale);
  void SetTextureScaleOffsetComponent(int id, int component, float value);
  void SetTextureRotation(int id, float degrees);

  int GetRenderQueue();
  // From script: fixed for ever after.
  void SetCustomRenderQueue(int queue) { m_RenderQueue = unsigned(queue) | kFixedQueueBit; }
  unsigned GetRawRenderQueue() const { return m_RenderQueue; }
  // The shader's queue, fixed (a change of the shader's level of detail).
  void FixRenderQueue(int queue) { m_RenderQueue = unsigned(queue) | kFixedQueueBit; }

  // Null when the pass index is outside the shader's passes (logged).
  const ShaderChannelAssigns* SetPass(int passIndex, int subShaderIndex = 0, bool allowCache = true);
  const ShaderChannelAssigns* SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex);
  const ShaderChannelAssigns* SetShadowCasterPass();
  void ClearPassCache();
  // Whether a pass of subshader subShaderIndex holds a recording (tests and benchmarks).
  bool HasRecordedPass(int subShaderIndex, int passIndex) const;

  void RebuildPropertySheet();
  void DropPropertySheet();
  PropertySheet& GetProperties();
  void CopyPropertiesFromMaterial(Material& source);
  void Lerp(Material& start, Material& end, float t);

  ZentuPropertySheet& GetSavedProperties() { return m_SavedProperties; }
  const ZentuPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
  int GetOwnerInstanceID() const { return m_OwnerInstanceID; }
  IntrusiveListNode& GetShaderUsersNode() { return m_ShaderUsersNode; }

private:
  void MarkChanged() { m_Changed = true; }
  PropertySheet& EnsureSheet();
  void ReleaseSheet();
  static void ReleaseEntry(PassCacheEntry& entry);
  const ShaderChannelAssigns* SetPassOnShader(Shader& shader, int passIndex, int subShaderIndex, bool allowCache);

  PPtr<Shader> m_Shader;
  PropertySheet* m_PropertySheet;
  bool m_Changed;
  unsigned m_SeenSheetChanges;   // the sheet's count when the recordings were last valid
  typedef std::vector<PassCacheEntry, STLAllocator<PassCacheEntry, kMemRenderer> > PassEntries;
  std::vector<PassEntries, STLAllocator<PassEntries, kMemRenderer> > m_PassCache;
  PassCacheEntry m_ShadowCasterCache;
  // Recordings dropped by a change before they were ever replayed, in a row: a material
  // changed between all its uses (given each object's texture by a script, say) is
  // applied directly instead, and recorded again only now and then to see if that ended.
  uint8_t m_WastedRecordings = 0;
  uint8_t m_SkippedRecordings = 0;
  bool ShouldRecord();
  unsigned m_RenderQueue;
  int m_OwnerInstanceID;
  ZentuPropertySheet m_SavedProperties;
  IntrusiveListNode m_ShaderUsersNode;
};

// Made once (hide flags 13): a material without shader, drawn with the default shader.
Material* GetFallbackMaterial();
Material* NewMaterial(AwakeReason awakeMode, MemoryLabel label);
