/*
 * Keeps a material's saved properties beside a runtime property sheet and applies shader passes
 * with that sheet. The saved maps are what is serialized; the sheet is built when needed from the
 * shader's sheet with the saved values laid over it. Applying a pass may record its device
 * commands, which are replayed until the sheet, the keywords or the fog mode differ. That cache
 * also measures its own use and mostly stops recording when recordings are thrown away unplayed.
 * The functions at the end create materials from a shader, a material or shader text, or for an
 * owner.
 */
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <algorithm>
#include <cstdio>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/GfxDevice/threaded/GfxCommandList.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(Material, nullptr, nullptr)

namespace
{
// Decides whether colour properties are converted on their way to and from the sheet; the setters
// write the saved map without conversion.
bool IsLinear() { return GetActiveColorSpace() == 1; }

ColorRGBAf GammaToLinear(const ColorRGBAf& c) { return GammaToLinearSpaceColor(c); }

// The saved maps are keyed by names; a sheet id is the same name.
FastPropertyName NameOf(int id)
{
  FastPropertyName name;
  name.index = id;
  return name;
}
// Alpha is coverage, not light, so it passes through without the curve.
ColorRGBAf LinearToGamma(const ColorRGBAf& c)
{
  return ColorRGBAf(LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a);
}
}

Material::Material(MemoryLabel label, CreationKind kind)
  : NamedObject(label, kind), m_PropertySheet(nullptr), m_Changed(false), m_SeenSheetChanges(0), m_ShadowCasterCache(), m_RenderQueue(kDefaultRenderQueue),
    m_OwnerInstanceID(0), m_ShaderUsersNode(this)
{
}

// The sheet and the recordings are released by reference, and the node must leave the shader's
// list before its memory goes away.
Material::~Material()
{
  ReleaseSheet();
  ClearPassCache();
  m_ShaderUsersNode.RemoveFromList();
}

template<class TransferFunction>
void Material::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // Declared ahead of the version question below, which compares the stored data with it.
  transfer.DeclareVersion(3);
  transfer.Transfer(m_Shader, "m_Shader");
  // Older data keeps the saved properties Reset made: the shader's defaults.
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
  {
    if (!transfer.IsStoredVersionCurrent())
      return;
  }
  transfer.Transfer(m_SavedProperties, "m_SavedProperties");
}

IMPLEMENT_OBJECT_SERIALIZE(Material)

void Material::ReleaseEntry(PassCacheEntry& entry)
{
  // Clearing the pointer makes a second release harmless. The replayed flag is left alone, because
  // ClearPassCache reads it first and callers reset it themselves.
  if (entry.recordedCommands != nullptr)
    entry.recordedCommands->Release();
  entry.recordedCommands = nullptr;
}

void Material::ReleaseSheet()
{
  if (m_PropertySheet != nullptr)
    m_PropertySheet->Release();
  m_PropertySheet = nullptr;
}

// The next EnsureSheet builds a new sheet and puts the node back in the shader's list. m_Changed
// has to be set here, because the change count test in SetPassOnShader is skipped while there is
// no sheet.
void Material::DropPropertySheet()
{
  ReleaseSheet();
  m_Changed = true;
  m_ShaderUsersNode.RemoveFromList();
}

// Dropping the sheet makes freshly loaded saved properties take effect, since the next use builds
// from them.
void Material::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  DropPropertySheet();
}

// The saved properties are emptied and refilled with the shader's defaults before the rebuild,
// which would otherwise lay the old values over the new sheet.
void Material::Reset()
{
  Super::Reset();
  DropPropertySheet();
  m_SavedProperties.Clear();
  Shader* shader = GetShader();
  if (shader != nullptr)
    if (const PropertySheet* defaults = shader->GetDefaultProperties())
      m_SavedProperties.AddShaderDefaults(*defaults);
  RebuildPropertySheet();
}

// Counts the object and its sheet; the heap memory of the saved maps and the recorded lists are
// left out.
int Material::EstimateMemoryBytes() const
{
  return int(sizeof(Material)) + (m_PropertySheet != nullptr ? int(m_PropertySheet->GetMemoryEstimate()) : 0);
}

// Falls back to the default shader when none is assigned or the reference finds nothing. GetTag
// and GetShaderDependency read m_Shader directly and so do not report the default shader's data.
Shader* Material::GetShader() const
{
  Shader* shader = m_Shader.Get();
  return shader != nullptr ? shader : GetDefaultShader();
}

void Material::RebuildPropertySheet()
{
  ReleaseSheet();
  Shader* resolved = m_Shader.Get();
  Shader* shader = resolved != nullptr ? resolved : GetDefaultShader();
  if (shader == nullptr)
    return;
  // Without the fixed bit the queue follows the shader at each rebuild; with it, the material's
  // own queue stays.
  if ((m_RenderQueue & kFixedQueueBit) == 0)
    m_RenderQueue = unsigned(shader->GetRenderQueue());
  m_PropertySheet = shader->MakePropertySheet();
  // Saved values go on last so that they win over the shader's.
  m_SavedProperties.ApplyToPropertySheet(*m_PropertySheet);
  // Only an assigned shader lists the material as a user; one drawn with the default shader is in
  // no list.
  if (resolved != nullptr)
    resolved->AddMaterialUser(m_ShaderUsersNode);
}

// Relies on GetDefaultShader giving a shader when none is assigned, since RebuildPropertySheet
// makes no sheet without one.
PropertySheet& Material::EnsureSheet()
{
  if (m_PropertySheet == nullptr)
    RebuildPropertySheet();
  return *m_PropertySheet;
}

PropertySheet& Material::GetProperties() { return EnsureSheet(); }

void Material::SetShader(Shader* shader)
{
  m_ShaderUsersNode.RemoveFromList();
  if (shader != nullptr)
  {
    m_Shader = shader;
    // Done before the rebuild, so that the saved map has entries for the new shader's properties
    // when it is applied.
    if (const PropertySheet* defaults = shader->GetDefaultProperties())
      m_SavedProperties.AddShaderDefaults(*defaults);
    RebuildPropertySheet();
    // Comes after the rebuild because it also notes the new sheet's change count as seen; the
    // other way round, the next SetPass would compare against the old sheet's count.
    ClearPassCache();
    return;
  }
  m_Shader = static_cast<Shader*>(nullptr);
  if ((m_RenderQueue & kFixedQueueBit) == 0)
  {
    if (Shader* fallback = GetDefaultShader())
      m_RenderQueue = unsigned(fallback->GetRenderQueue());
  }
  // The recordings were made for the old shader: none may replay for the default one.
  ReleaseSheet();
  ClearPassCache();
}

// Changes the reference alone: the sheet, the saved properties, the recordings and the user list
// stay as they are until something else rebuilds or drops them.
void Material::SetShaderReference(Shader* shader) { m_Shader = shader; }

// Counts the passes of subshader 0.
int Material::GetPassCount() const
{
  Shader* shader = GetShader();
  return shader != nullptr ? shader->GetPassCount(0) : 0;
}

// The default value stands in for three cases: no assigned shader, no runtime shader, and no such
// tag.
EngineString Material::GetTag(const EngineString& tag, bool firstSubShaderOnly, const EngineString& defaultValue) const
{
  Shader* shader = m_Shader.Get();
  if (shader == nullptr)
    return defaultValue;
  IntShader* runtime = shader->GetRuntimeShader();
  if (runtime == nullptr)
    return defaultValue;
  const int value = runtime->GetTag(GetShaderTagID(tag.c_str()), firstSubShaderOnly);
  return value >= 0 ? GetShaderTagName(value) : defaultValue;
}

const char* Material::GetShaderDependency(const char* name) const
{
  Shader* shader = m_Shader.Get();
  IntShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
  return runtime != nullptr ? runtime->GetDependency(name) : nullptr;
}

float Material::GetFloat(int id)
{
  const float* value = EnsureSheet().FindFloat(id);
  return value != nullptr ? *value : 0.0f;
}

// The saved entry is updated only if there is one already. A value set under any other name lives
// in the sheet alone and is lost at the next rebuild; the colour and texture setters work the same
// way.
void Material::SetFloat(int id, float value)
{
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_Floats.find(name);
  if (it != m_SavedProperties.m_Floats.end())
    it->second = value;
  EnsureSheet().SetFloat(id, value);
  MarkChanged();
}

ColorRGBAf Material::GetColor(int id)
{
  PropertySheet& sheet = EnsureSheet();
  const Vector4f* value = sheet.FindVector(id);
  if (value == nullptr)
    return ColorRGBAf(0, 0, 0, 0);
  ColorRGBAf color(value->x, value->y, value->z, value->w);
  // Undoes the conversion SetColor made, so that a caller reads back the colour it set, apart from
  // rounding.
  if (IsLinear() && sheet.IsColorProperty(id))
    color = LinearToGamma(color);
  return color;
}

void Material::SetColor(int id, const ColorRGBAf& color)
{
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_Colors.find(name);
  // The saved map keeps the colour as given. It is updated before EnsureSheet, so a sheet built by
  // that call already starts from the new value.
  if (it != m_SavedProperties.m_Colors.end())
    it->second = color;
  PropertySheet& sheet = EnsureSheet();
  ColorRGBAf stored = IsLinear() && sheet.IsColorProperty(id) ? GammaToLinear(color) : color;
  sheet.SetVector(id, Vector4f(stored.r, stored.g, stored.b, stored.a));
  MarkChanged();
}

void Material::SetColorIndexed(int id, int component, float value)
{
  if (component < 0 || component > 3)
    return;
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_Colors.find(name);
  // Treats r, g, b and a as four floats in a row, so component 2 writes b.
  if (it != m_SavedProperties.m_Colors.end())
    (&it->second.r)[component] = value;
  PropertySheet& sheet = EnsureSheet();
  // Component 3 is alpha and is stored as given: 0.5 stays 0.5 even in linear space, while 0 to 2
  // go through the curve.
  const float stored = component < 3 && IsLinear() && sheet.IsColorProperty(id) ? GammaToLinearCurve(value) : value;
  sheet.SetVectorComponent(id, component, stored);
  MarkChanged();
}

Matrix4x4f Material::GetMatrix(int id)
{
  const Matrix4x4f* value = EnsureSheet().FindMatrix(id);
  return value != nullptr ? *value : Matrix4x4f::Identity();
}

// No saved entry is written for a matrix, so it lasts only as long as the sheet.
void Material::SetMatrix(int id, const Matrix4x4f& matrix)
{
  EnsureSheet().SetMatrix(id, matrix);
  MarkChanged();
}

bool Material::HasProperty(int id) { return EnsureSheet().HasProperty(id); }

// Reads the saved map and not the sheet: a texture set under a name without a saved entry is not
// found here, though the sheet was given it.
Texture* Material::GetTexture(int id) const
{
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_TexEnvs.find(name);
  if (it == m_SavedProperties.m_TexEnvs.end())
    return nullptr;
  return it->second.m_Texture.Get();
}

void Material::SetTexture(int id, Texture* texture)
{
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_TexEnvs.find(name);
  if (it != m_SavedProperties.m_TexEnvs.end())
    it->second.m_Texture = texture;
  TexEnvTextureInfo info;
  if (texture != nullptr)
    MakeTexEnvTextureInfo(*texture, info);
  // Null clears the texture in the sheet; the info lives on the stack just for this call.
  EnsureSheet().SetTexture(id, texture != nullptr ? &info : nullptr);
  MarkChanged();
}

Vector2f Material::GetTextureOffset(int id)
{
  const TexEnv* env = EnsureSheet().FindTexEnv(id);
  return env != nullptr ? env->GetOffset() : Vector2f(0, 0);
}

Vector2f Material::GetTextureScale(int id)
{
  const TexEnv* env = EnsureSheet().FindTexEnv(id);
  // The default of 1, 1, with the offset's 0, 0, leaves texture coordinates unchanged.
  return env != nullptr ? env->GetScale() : Vector2f(1, 1);
}

Vector2f Material::GetTexturePivot(int id)
{
  const TexEnv* env = EnsureSheet().FindTexEnv(id);
  return env != nullptr ? env->GetPivot() : Vector2f(0, 0);
}

void Material::SetTextureOffset(int id, const Vector2f& offset)
{
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_TexEnvs.find(name);
  if (it != m_SavedProperties.m_TexEnvs.end())
    it->second.m_Offset = offset;
  EnsureSheet().SetTextureOffset(id, offset.x, offset.y);
  MarkChanged();
}

void Material::SetTextureScale(int id, const Vector2f& scale)
{
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_TexEnvs.find(name);
  if (it != m_SavedProperties.m_TexEnvs.end())
    it->second.m_Scale = scale;
  EnsureSheet().SetTextureScale(id, scale.x, scale.y);
  MarkChanged();
}

void Material::SetTextureScaleOffsetComponent(int id, int component, float value)
{
  if (component < 0 || component > 3)
    return;
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_TexEnvs.find(name);
  if (it != m_SavedProperties.m_TexEnvs.end())
  {
    ZentuTexEnv& env = it->second;
    // Components 0 and 1 are the scale and 2 and 3 the offset, so component 2 writes m_Offset.x.
    float* slots[4] = {&env.m_Scale.x, &env.m_Scale.y, &env.m_Offset.x, &env.m_Offset.y};
    *slots[component] = value;
  }
  EnsureSheet().SetTextureScaleOffsetComponent(id, component, value);
  MarkChanged();
}

void Material::SetTextureRotation(int id, float degrees)
{
  const FastPropertyName name = NameOf(id);
  auto it = m_SavedProperties.m_TexEnvs.find(name);
  if (it != m_SavedProperties.m_TexEnvs.end())
    it->second.rotation = degrees;
  EnsureSheet().SetTextureRotation(id, degrees);
  MarkChanged();
}

int Material::GetRenderQueue()
{
  // A rebuild is what copies the shader's queue into m_RenderQueue, so it must happen before the
  // read.
  EnsureSheet();
  return int(m_RenderQueue & ~kFixedQueueBit);
}

// Releases the recordings and judges whether they paid off. One replay among them resets the waste
// count; if there were recordings and none was replayed, the count goes up by one. Two such clears
// in a row bring it to 2, where ShouldRecord begins to skip. A clear with nothing recorded leaves
// the count alone.
void Material::ClearPassCache()
{
  bool wasted = false, replayed = false;
  auto release = [&](PassCacheEntry& entry) {
    if (entry.recordedCommands != nullptr)
    {
      replayed = replayed || entry.replayed;
      wasted = wasted || !entry.replayed;
    }
    ReleaseEntry(entry);
    entry.replayed = false;
  };
  for (PassEntries& entries : m_PassCache)
    for (PassCacheEntry& entry : entries)
      release(entry);
  release(m_ShadowCasterCache);
  if (replayed)
    m_WastedRecordings = 0;
  else if (wasted && m_WastedRecordings < 255)
    ++m_WastedRecordings;
  // From here the present sheet counts as seen; only a later change triggers another clear.
  m_Changed = false;
  m_SeenSheetChanges = m_PropertySheet != nullptr ? m_PropertySheet->GetChangeCount() : 0;
}

// Not a plain query: while skipping, each call advances the counter, so callers should ask only
// when they are ready to record.
bool Material::ShouldRecord()
{
  constexpr uint8_t kWastedBeforeSkipping = 2;
  if (m_WastedRecordings < kWastedBeforeSkipping)
    return true;
  // One use in 32 is recorded still: a replay of it ends the skipping.
  return (++m_SkippedRecordings & 31) == 0;
}

bool Material::HasRecordedPass(int subShaderIndex, int passIndex) const
{
  if (subShaderIndex < 0 || size_t(subShaderIndex) >= m_PassCache.size())
    return false;
  const PassEntries& entries = m_PassCache[subShaderIndex];
  return passIndex >= 0 && size_t(passIndex) < entries.size() && entries[passIndex].recordedCommands != nullptr;
}

const ShaderChannelAssigns* Material::SetPass(int passIndex, int subShaderIndex, bool allowCache)
{
  Shader* shader = GetShader();
  if (shader == nullptr)
    return nullptr;
  return SetPassOnShader(*shader, passIndex, subShaderIndex, allowCache);
}

// Has three outcomes: null with an error for a pass out of range, a replay of a matching
// recording, or a real ApplyPass that may be recorded for next time. The channels returned in a
// replay are those stored when the recording was made.
const ShaderChannelAssigns* Material::SetPassOnShader(Shader& shaderRef, int passIndex, int subShaderIndex, bool allowCache)
{
  Shader* shader = &shaderRef;
  const int passCount = shader->GetPassCount(subShaderIndex);
  if (passIndex < 0 || passIndex >= passCount)
  {
    ErrorString(FormatToString("Trying to access pass %d, but material '%s' subshader (%d) has only %d valid passes.", passIndex, GetName(),
                               subShaderIndex, passCount));
    return nullptr;
  }
  // A texture that pushed new values into the sheet counts as a change too.
  if (m_Changed || (m_PropertySheet != nullptr && m_PropertySheet->GetChangeCount() != m_SeenSheetChanges))
    ClearPassCache();

  PassCacheEntry* entry = nullptr;
  if (allowCache)
  {
    if (m_PassCache.size() < size_t(subShaderIndex) + 1)
      m_PassCache.resize(size_t(subShaderIndex) + 1);
    PassEntries& entries = m_PassCache[subShaderIndex];
    if (entries.size() < size_t(passIndex) + 1)
      entries.resize(size_t(passIndex) + 1, PassCacheEntry());
    // The address is taken after both resizes, since growing a vector can move its elements.
    entry = &entries[passIndex];
  }

  GfxDevice& device = GetGfxDevice();
  const ShaderKeywordSet keywords = GetGlobalShaderKeywords();
  const int fogMode = GetAppliedFogMode();
  bool record = false;
  if (entry != nullptr && entry->recordedCommands != nullptr)
  {
    // A recording holds the commands for one keyword set and one fog mode. On a mismatch it is
    // dropped and its place is used again, so switching back and forth between two keyword sets
    // records anew each time.
    if (entry->keywords == keywords && entry->fogMode == fogMode)
    {
      // Only the threaded client records, so only it can hold a list to replay.
      entry->recordedCommands->Play(static_cast<GfxDeviceClient&>(device));
      entry->replayed = true;
      m_WastedRecordings = 0;
      return entry->channels;
    }
    ReleaseEntry(*entry);
    entry->replayed = false;
  }
  if (entry != nullptr)
    record = !shader->IsGrabPass(subShaderIndex, passIndex) && ShouldRecord() && device.BeginRecording(1);

  // Runs between the start and the end of the recording, which is how its device commands get into
  // the list.
  const ShaderChannelAssigns* channels = shader->ApplyPass(subShaderIndex, passIndex, EnsureSheet());
  if (record)
  {
    GfxCommandList* list = nullptr;
    // If no list comes out, the entry stays empty and the channels are still returned; a later
    // call can try again.
    if (device.EndRecording(&list) && list != nullptr)
    {
      entry->recordedCommands = list;
      entry->channels = channels;
      entry->keywords = keywords;
      entry->fogMode = fogMode;
    }
  }
  return channels;
}

// Another shader's pass is applied with this material's sheet but never cached, because the cache
// is indexed by subshader and pass and could not tell two shaders apart.
const ShaderChannelAssigns* Material::SetPassWithShader(int passIndex, Shader* shader, int subShaderIndex)
{
  // The material's own shader, told by its instance ID: a live object is the one its ID finds,
  // so no look-up is needed (nor a second one in SetPass).
  if (shader != nullptr && m_Shader.GetInstanceID() != 0 && shader->GetInstanceID() == m_Shader.GetInstanceID())
    return SetPassOnShader(*shader, passIndex, subShaderIndex, true);
  if (shader == nullptr)
    return nullptr;
  // An index out of range is quietly refused for a foreign shader, while the material's own shader
  // logs an error for it.
  if (passIndex < 0 || passIndex >= shader->GetPassCount(subShaderIndex))
    return nullptr;
  return shader->ApplyPass(subShaderIndex, passIndex, EnsureSheet());
}

// Works like SetPassOnShader, with a single entry of its own that is matched by keywords.
const ShaderChannelAssigns* Material::SetShadowCasterPass()
{
  Shader* shader = GetShader();
  if (shader == nullptr || !shader->HasShadowCasterPass())
    return nullptr;
  if (m_Changed || (m_PropertySheet != nullptr && m_PropertySheet->GetChangeCount() != m_SeenSheetChanges))
    ClearPassCache();
  GfxDevice& device = GetGfxDevice();
  const ShaderKeywordSet keywords = GetGlobalShaderKeywords();
  PassCacheEntry& entry = m_ShadowCasterCache;
  if (entry.recordedCommands != nullptr)
  {
    // The entry replays only under the keywords it was recorded with; otherwise it is released and
    // filled again below.
    if (entry.keywords == keywords)
    {
      entry.recordedCommands->Play(static_cast<GfxDeviceClient&>(device));
      entry.replayed = true;
      m_WastedRecordings = 0;
      return entry.channels;
    }
    ReleaseEntry(entry);
    entry.replayed = false;
  }
  const bool record = ShouldRecord() && device.BeginRecording(1);
  const ShaderChannelAssigns* channels = shader->ApplyShadowCasterPass(EnsureSheet());
  if (record)
  {
    GfxCommandList* list = nullptr;
    if (device.EndRecording(&list) && list != nullptr)
    {
      entry.recordedCommands = list;
      entry.channels = channels;
      entry.keywords = keywords;
    }
  }
  return channels;
}

void Material::CopyPropertiesFromMaterial(Material& source)
{
  // Copying from itself would release the very sheet that is about to be copied.
  if (&source == this)
    return;
  m_SavedProperties = source.m_SavedProperties;
  PropertySheet& other = source.EnsureSheet();
  ReleaseSheet();
  // Copies the live sheet rather than rebuilding it, so values that exist only there, such as
  // matrices, come along.
  m_PropertySheet = new PropertySheet(other);
  MarkChanged();
  // The shader is not copied, so the queue is taken from this material's own one unless it is
  // fixed.
  if ((m_RenderQueue & kFixedQueueBit) == 0)
  {
    if (Shader* shader = GetShader())
      m_RenderQueue = unsigned(shader->GetRenderQueue());
  }
}

// Blends into this material's sheet only; the saved properties keep their values, so a rebuild
// undoes the blend. t is clamped first, so 1.5 acts as 1.
void Material::Lerp(Material& start, Material& end, float t)
{
  t = std::clamp(t, 0.0f, 1.0f);
  PropertySheet& a = start.EnsureSheet();
  PropertySheet& b = end.EnsureSheet();
  PropertySheet& target = EnsureSheet();
  MarkChanged();
  target.LerpProperties(a, b, t);
}

// The instance ID is assigned before Reset and Awake run. Awake drops the sheet that Reset built,
// so a new material starts without one, and the factories below build it once their shader and
// values are in place.
Material* NewMaterial(AwakeReason awakeMode, MemoryLabel label)
{
  Material* material = static_cast<Material*>(AssignRuntimeInstanceID(Material::Produce(label, kCreateObjectDefault)));
  material->Reset();
  material->Awake(awakeMode);
  return material;
}

Material* Material::CreateWithShader(Shader* shader, int hideFlags)
{
  Material* material = NewMaterial(kAwakeInstantiateOrCreate, kMemBaseObject);
  material->SetHideFlags(hideFlags);
  if (shader != nullptr)
  {
    material->SetName(shader->GetName());
    // Set directly instead of through SetShader, so that the sheet is built once, at the end.
    material->m_Shader = shader;
    if (const PropertySheet* defaults = shader->GetDefaultProperties())
      material->m_SavedProperties.AddShaderDefaults(*defaults);
  }
  material->RebuildPropertySheet();
  return material;
}

// Copies the shader and saved properties and builds a new sheet. Values held only in the source's
// sheet do not come over, and neither does a fixed render queue; InstantiateForOwner keeps both.
Material* Material::CreateWithMaterial(Material* source, int hideFlags)
{
  Material* material = NewMaterial(kAwakeInstantiateOrCreate, kMemBaseObject);
  material->SetHideFlags(hideFlags);
  if (source != nullptr)
  {
    material->SetName(source->GetName());
    material->m_Shader = source->m_Shader;
    material->m_SavedProperties.CopyFrom(source->m_SavedProperties);
  }
  material->RebuildPropertySheet();
  return material;
}

// The shader is created, reset and given its text before Awake, and then gets the same hide flags
// as the material.
Material* Material::CreateWithShaderText(const EngineString& text, int hideFlags)
{
  Shader* shader = static_cast<Shader*>(AssignRuntimeInstanceID(Shader::Produce(kMemBaseObject, kCreateObjectDefault)));
  shader->Reset();
  shader->SetHideFlags(hideFlags);
  shader->SetScript(text);
  shader->Awake(kAwakeInstantiateOrCreate);
  return CreateWithShader(shader, hideFlags);
}

// Gives an owner its own copy and is cheap to repeat: a material already made for that owner is
// returned as it is. Without an owner the ID is 0, which is also what a material starts with, so a
// shared material comes back uncopied. A null material is replaced by the built-in default, and
// the result is null if that is not found.
Material* Material::InstantiateForOwner(Material* material, Object* owner, bool)
{
  if (material == nullptr)
    material = static_cast<Material*>(GetBuiltinResourceManager().GetResource(ClassID::Material, EngineString("Default-Diffuse.mat")));
  if (material == nullptr)
    return nullptr;
  const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
  if (material->m_OwnerInstanceID == ownerID)
    return material;
  Material* copy = material->MakeInstanceCopy();
  if (copy == nullptr)
    return nullptr;
  // "Rock" becomes "Rock (Instance)"; copying that one for another owner adds the suffix again.
  copy->SetName((EngineString(material->GetName()) + " (Instance)").c_str());
  copy->m_Shader = material->m_Shader;
  copy->m_OwnerInstanceID = ownerID;
  copy->ReleaseSheet();
  // A source without a sheet leaves the copy without one too, and it is built from the saved
  // properties at first use.
  if (material->m_PropertySheet != nullptr)
  {
    copy->m_PropertySheet = new PropertySheet(*material->m_PropertySheet);
  }
  copy->m_RenderQueue = material->m_RenderQueue;
  copy->m_SavedProperties = material->m_SavedProperties;
  copy->m_Changed = true;
  // RebuildPropertySheet normally adds the node to the shader's list; the copied sheet bypasses
  // it, so it is done here.
  if (Shader* shader = copy->m_Shader.Get())
    shader->AddMaterialUser(copy->m_ShaderUsersNode);
  return copy;
}

Material* Material::MakeInstanceCopy() { return NewMaterial(kAwakeInstantiateOrCreate, kMemBaseObject); }

Material* GetFallbackMaterial()
{
  // By instance ID: engine shutdown destroys it with every other object.
  static int fallbackID = 0;
  // When the ID no longer finds an object, a new material is made and its ID remembered, so
  // callers should fetch the material again rather than keep the pointer.
  if (Object* existing = fallbackID != 0 ? FindObjectByInstanceID(fallbackID) : nullptr)
    return static_cast<Material*>(existing);
  Material* fallback = NewMaterial(kAwakeInstantiateOrCreate, kMemBaseObject);
  fallback->SetHideFlags(kHideRemovedComponent);
  fallbackID = fallback->GetInstanceID();
  return fallback;
}
