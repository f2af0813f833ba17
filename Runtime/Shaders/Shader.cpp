/*
 * Turns shader text into a runtime shader and sets up passes from it, with one shared default
 * runtime shader standing in for text that fails. Text goes through Parse and then
 * CacheActiveState, which picks the active subshaders and the shadow passes. A Shader's
 * m_ParsedShader is either its own runtime shader, the shared default, which it must not delete,
 * or null while unparsed. Parsing can reach other shaders by name through the look-up installed at
 * start-up, which parses them on demand. Changes of the level-of-detail limit are passed on to the
 * materials listed as users.
 */
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <cstdio>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderParsing.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(Shader, nullptr, nullptr)

namespace
{
// The two Direct3D 11 bodies are placeholders of our own: no other device takes them,
// and every other device draws the fixed-function magenta pass of the second subshader.
const char kDefaultShaderText[] =
  "Shader \"Default\" {\n"
  "SubShader { Pass {\n"
  "Program \"vp\" { SubProgram \"d3d11 \" { Bind \"vertex\" Vertex Matrix 0 [glstate_matrix_mvp] 4\n"
  "\"vs_dx11\neefiecedaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"\n"
  "} }\n"
  "Program \"fp\" { SubProgram \"d3d11 \" {\n"
  "\"ps_dx11\neefiecedaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\"\n"
  "} }\n"
  "} }\n"
  "SubShader { Tags { \"ForceSupported\" = \"True\" } Pass{ Cull Off SetTexture[_Dummy] { constantColor (1,0,1,1) combine constant }}}\n"
  "}\n";

// Owned here and borrowed by each Shader that draws with it. Comparing a shader's pointer with
// this one is how the code tells borrowed from owned.
IntShader* s_DefaultRuntimeShader = nullptr;
// By instance ID: engine shutdown destroys every object before the shader system.
int s_DefaultShaderID = 0;

// Parsing is possible without a device; the null renderer is then passed to the parser.
int CurrentRenderer()
{
  GfxDevice* device = GetGfxDevicePointer();
  return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}

// The parse tree is discarded on return; the runtime shader passes to the caller, who must delete
// it and must expect null.
IntShader* ParseRuntimeShader(const char* text, size_t length, ShaderErrors& errors)
{
  std::unique_ptr<ParsedShader> tree;
  std::unique_ptr<IntShader> shader = ParseShaderText(text, length, tree, errors, CurrentRenderer());
  return shader.release();
}

// The first pass, over the subshaders in order, whose LIGHTMODE tag names the mode.
Pass* FindPassWithLightMode(const IntShader& shader, int lightMode)
{
  static const int lightModeKey = GetShaderTagID("LIGHTMODE");
  const char* wanted = GetLightModeName(lightMode);
  for (int s = 0; s < shader.GetSubShaderCount(); ++s)
  {
    const SubShader& sub = shader.GetSubShader(s);
    // The total count is used rather than the drawing count, so passes left out of normal drawing
    // are searched too.
    for (int p = 0; p < sub.GetTotalPassCount(); ++p)
    {
      Pass* pass = sub.GetPass(p);
      const int value = pass->GetTag(lightModeKey);
      // A pass without the tag gives -1, which must not reach the name look-up. Names are compared
      // without regard to case.
      if (value >= 0 && CompareIgnoringCase(GetShaderTagName(value).c_str(), wanted) == 0)
        return pass;
    }
  }
  return nullptr;
}

// Collects instance IDs first and resolves them afterwards, leaving out those that no longer have
// an object. The cast relies on the search being by the Shader class.
std::vector<Shader*> AllShaders()
{
  InstanceIDList ids;
  Object::FindAllDerivedObjects(ClassID::Shader, &ids, false);
  std::vector<Shader*> shaders;
  for (int id : ids)
    if (Object* object = FindObjectByInstanceID(id))
      shaders.push_back(static_cast<Shader*>(object));
  return shaders;
}

void FixQueuesOfUsers(Shader& shader)
{
  const int queue = shader.GetRenderQueue();
  for (IntrusiveListNode* node = shader.GetUsers().First(); node != shader.GetUsers().End(); node = node->GetNext())
  {
    Material* material = node->GetData<Material>();
    // A material with the fixed-queue bit chose its own queue and keeps it; the others follow the
    // shader.
    if ((material->GetRawRenderQueue() & Material::kFixedQueueBit) == 0)
      material->FixRenderQueue(queue);
  }
}
}

const char* GetDefaultShaderText() { return kDefaultShaderText; }

// Can be called repeatedly: once the shader exists it does nothing, and a call made before there
// is a device leaves the work to a later one.
void InitializeDefaultShader()
{
  // The fixed-function pass needs a device to be checked against.
  if (s_DefaultRuntimeShader != nullptr || GetGfxDevicePointer() == nullptr)
    return;
  InitShaderRuntime();
  ShaderErrors errors;
  // The size is reduced by one to leave out the terminating zero of the array.
  s_DefaultRuntimeShader = ParseRuntimeShader(kDefaultShaderText, sizeof(kDefaultShaderText) - 1, errors);
  if (!errors.GetEntries().empty())
    ErrorString("Default Shader has errors! Something is wrong.");
}

IntShader* GetDefaultRuntimeShader()
{
  InitializeDefaultShader();
  return s_DefaultRuntimeShader;
}

Shader* GetDefaultShader()
{
  // Looking the object up by ID means that one destroyed elsewhere is noticed and replaced, where
  // a kept pointer would dangle.
  Object* existing = s_DefaultShaderID != 0 ? FindObjectByInstanceID(s_DefaultShaderID) : nullptr;
  if (existing != nullptr)
    return static_cast<Shader*>(existing);
  // Awake is not called on the new object: it would parse the object's own text and give up the
  // shared runtime shader that the constructor assigned.
  Shader* shader = static_cast<Shader*>(AssignRuntimeInstanceID(Shader::Produce(kMemBaseObject, kCreateObjectDefault)));
  shader->Reset();
  shader->CacheActiveState();
  shader->SetHideFlags(kHideRemovedComponent);
  s_DefaultShaderID = shader->GetInstanceID();
  return shader;
}

// The test for zero keeps a default shader that was not yet made from matching anything; asking
// does not create it.
bool IsDefaultShader(const Shader* shader) { return shader != nullptr && s_DefaultShaderID != 0 && shader->GetInstanceID() == s_DefaultShaderID; }

void CleanupDefaultShader()
{
  // The object goes before the shared runtime shader. Its destructor compares the two pointers,
  // and with the static already cleared it would take the shared shader for its own and delete it.
  if (Object* shader = s_DefaultShaderID != 0 ? FindObjectByInstanceID(s_DefaultShaderID) : nullptr)
    DeleteObject(shader);
  s_DefaultShaderID = 0;
  delete s_DefaultRuntimeShader;
  s_DefaultRuntimeShader = nullptr;
  CleanupShaderRuntime();
}

Shader::Shader(MemoryLabel label, CreationKind kind)
  : TextAsset(label, kind), m_ParsedShader(nullptr), m_ShadowCasterPass(nullptr), m_ShadowCollectorPass(nullptr), m_NeedsParse(false)
{
  InitializeDefaultShader();
  m_ParsedShader = s_DefaultRuntimeShader;
  // Objects made on another thread skip this; Awake does it for them once their text is parsed.
  if (kind != kCreateObjectFromNonMainThread)
    CacheActiveState();
}

Shader::~Shader()
{
  if (m_ParsedShader != s_DefaultRuntimeShader)
    delete m_ParsedShader;
  m_ParsedShader = nullptr;
  // A persistent shader keeps its entry in the name map, because a later look-up may load it from
  // its file again.
  if (!IsPersistent())
  {
    if (ScriptMapper* mapper = GetScriptMapper())
      mapper->RemoveShader(*this);
  }
  m_Users.Clear();
}

template<class TransferFunction>
void Shader::Transfer(TransferFunction& transfer)
{
  // Dependencies and the fallback come from the parsed text and are not stored data, so only a
  // visitor that walks object references is shown them.
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    TextAsset::Transfer(transfer);
    // Reported on copies only: the visit never changes the shader.
    IntShader* runtime = GetRuntimeShader();
    const std::vector<int> dependencies = runtime != nullptr ? runtime->GetDependencyShaderIDs() : std::vector<int>();
    for (int id : dependencies)
    {
      PPtr<Shader> copy = PPtr<Shader>::FromInstanceID(id);
      transfer.Transfer(copy, "dependency");
    }
    const EngineString fallback = runtime != nullptr ? runtime->GetFallbackName() : EngineString();
    if (!fallback.empty())
    {
      ScriptMapper* mapper = GetScriptMapper();
      Object* found = mapper != nullptr ? mapper->FindShaderObject(fallback) : nullptr;
      // A fallback that cannot be found is still reported, as a reference with ID 0.
      PPtr<Shader> copy = PPtr<Shader>::FromInstanceID(found != nullptr ? found->GetInstanceID() : 0);
      transfer.Transfer(copy, "fallback");
    }
  }
  else
    TextAsset::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Shader)

IntShader* Shader::GetRuntimeShader() const
{
  // May build the default shader as a side effect if a device has appeared since the last attempt.
  return m_ParsedShader != nullptr ? m_ParsedShader : GetDefaultRuntimeShader();
}

void Shader::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  Parse(m_Script.data(), m_Script.size());
  CacheActiveState();
}

void Shader::ThreadAwake()
{
  if (m_ParsedShader == s_DefaultRuntimeShader)
  {
    m_ParsedShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCollectorPass = nullptr;
    m_NeedsParse = true;
  }
}

bool Shader::SetScript(const EngineString& text)
{
  m_Script = text;
  // These point into the runtime shader that Parse is about to delete.
  m_ShadowCasterPass = nullptr;
  m_ShadowCollectorPass = nullptr;
  Parse(m_Script.data(), m_Script.size());
  CacheActiveState();
  return IsSupported();
}

// Replaces the runtime shader by one made from the text, or by the shared default when parsing
// gives null or no subshaders. The shadow passes are left null, so callers follow up with
// CacheActiveState.
void Shader::Parse(const char* text, size_t length)
{
  m_NeedsParse = false;
  if (m_ParsedShader != nullptr && m_ParsedShader != s_DefaultRuntimeShader)
    delete m_ParsedShader;
  m_ParsedShader = nullptr;
  ShaderErrors errors;
  m_ParsedShader = ParseRuntimeShader(text, length, errors);
  m_ShadowCasterPass = nullptr;
  m_ShadowCollectorPass = nullptr;
  // The parser leaves the declared name in shared state. It is read even after a failed parse, so
  // the messages below can quote it.
  m_ShaderName = GetCurrentShaderName();
  // Without fixed-function support, a first subshader reduced to shadow passes would draw nothing
  // visible. It borrows the default shader's first pass and keeps its shadows; the counts are
  // checked first so that index 0 exists. The object still holds its own runtime shader, so
  // IsSupported stays true.
  if (!gGraphicsCaps.hasFixedFunction && m_ParsedShader != nullptr && s_DefaultRuntimeShader != nullptr &&
      m_ParsedShader->GetSubShaderCount() > 0 && m_ParsedShader->GetSubShader(0).OnlyShadowPassesLeft() &&
      s_DefaultRuntimeShader->GetSubShaderCount() > 0 && s_DefaultRuntimeShader->GetSubShader(0).GetTotalPassCount() > 0)
  {
    ConsolePrintf("Unsupported: %s\n", m_ShaderName.c_str());
    m_ParsedShader->GetSubShader(0).AddPass(s_DefaultRuntimeShader->GetSubShader(0).GetPass(0));
  }
  if (m_ParsedShader == nullptr)
  {
    ConsolePrintf("Unsupported: %s\n", m_ShaderName.c_str());
    m_ParsedShader = s_DefaultRuntimeShader;
  }
  else if (m_ParsedShader->GetSubShaderCount() == 0)
  {
    char message[256];
    std::snprintf(message, sizeof(message), "No valid subshaders in '%s'.shader", m_ShaderName.c_str());
    ErrorStringObject(message, this);
    delete m_ParsedShader;
    m_ParsedShader = s_DefaultRuntimeShader;
  }
}

// Must run after each Parse. The two passes found here belong to the runtime shader and are valid
// only as long as it is.
void Shader::CacheActiveState()
{
  IntShader* runtime = GetRuntimeShader();
  if (runtime == nullptr)
    return;
  runtime->ComputeActiveSubShaders();
  m_ShadowCasterPass = FindPassWithLightMode(*runtime, kLightModeShadowCaster);
  m_ShadowCollectorPass = FindPassWithLightMode(*runtime, kLightModeShadowCollector);
}

// A plain pointer comparison: an unparsed shader, whose pointer is null, also counts as supported
// once the default shader exists.
bool Shader::IsSupported() const { return m_ParsedShader != s_DefaultRuntimeShader; }

int Shader::GetRenderQueue() const
{
  IntShader* runtime = GetRuntimeShader();
  return runtime != nullptr ? runtime->GetRenderQueue() : int(Material::kDefaultRenderQueue);
}

int Shader::GetPassCount(int subShaderIndex) const
{
  IntShader* runtime = GetRuntimeShader();
  if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
    return 0;
  return runtime->GetSubShader(subShaderIndex).GetPassCount();
}

// Accepts indices up to the total pass count, which can exceed what GetPassCount reports. Null can
// mean a bad index or a grab pass; IsGrabPass tells them apart.
const ShaderChannelAssigns* Shader::ApplyPass(int subShaderIndex, int passIndex, const PropertySheet& sheet)
{
  IntShader* runtime = GetRuntimeShader();
  if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
    return nullptr;
  SubShader& sub = runtime->GetSubShader(subShaderIndex);
  if (passIndex < 0 || passIndex >= sub.GetTotalPassCount())
    return nullptr;
  return sub.GetPass(passIndex)->ApplyPass(&sheet);
}

bool Shader::IsGrabPass(int subShaderIndex, int passIndex) const
{
  IntShader* runtime = GetRuntimeShader();
  if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= runtime->GetSubShaderCount())
    return false;
  SubShader& sub = runtime->GetSubShader(subShaderIndex);
  return passIndex >= 0 && passIndex < sub.GetTotalPassCount() && sub.GetPass(passIndex)->GetKind() == Pass::kGrab;
}

const ShaderChannelAssigns* Shader::ApplyShadowCasterPass(const PropertySheet& sheet) { return m_ShadowCasterPass != nullptr ? m_ShadowCasterPass->ApplyPass(&sheet) : nullptr; }
const ShaderChannelAssigns* Shader::ApplyShadowCollectorPass(const PropertySheet& sheet) { return m_ShadowCollectorPass != nullptr ? m_ShadowCollectorPass->ApplyPass(&sheet) : nullptr; }

PropertySheet* Shader::MakePropertySheet() const
{
  IntShader* runtime = GetRuntimeShader();
  // Without a runtime shader the caller still gets a sheet of its own, a new one with no defaults
  // copied in.
  return runtime != nullptr ? runtime->CopyDefaultProperties() : new PropertySheet();
}
const PropertySheet* Shader::GetDefaultProperties() const
{
  IntShader* runtime = GetRuntimeShader();
  return runtime != nullptr ? &runtime->GetDefaultProperties() : nullptr;
}

int Shader::GetSubShaderWithTag(int tagKey, int tagValue) const
{
  IntShader* runtime = GetRuntimeShader();
  // The first matching subshader wins; without a runtime shader the loop body does not run and the
  // result is -1.
  for (int i = 0; runtime != nullptr && i < runtime->GetSubShaderCount(); ++i)
    if (runtime->GetSubShader(i).GetTag(tagKey) == tagValue)
      return i;
  return -1;
}

int Shader::GetMaximumLOD() const
{
  IntShader* runtime = GetRuntimeShader();
  return runtime != nullptr ? runtime->GetMaximumLOD() : -1;
}

void Shader::SetMaximumLOD(int lod)
{
  // An unparsed shader is parsed first: the limit is its own, not the shared default's.
  if (m_ParsedShader == nullptr)
  {
    Parse(m_Script.data(), m_Script.size());
    CacheActiveState();
  }
  IntShader* runtime = GetRuntimeShader();
  if (runtime == nullptr || lod == runtime->GetMaximumLOD())
    return;
  runtime->SetMaximumLOD(lod);
  // A new limit can change the shader's render queue, so the materials that follow it are updated.
  FixQueuesOfUsers(*this);
}

int Shader::GetGlobalMaximumLOD() { return GetGlobalMaximumShaderLOD(); }

void Shader::SetGlobalMaximumLOD(int lod)
{
  if (lod == GetGlobalMaximumShaderLOD())
    return;
  // Stored before the loop so that the recomputation runs under the new limit; each shader's
  // materials are fixed after it, since they read the resulting queue.
  SetGlobalMaximumShaderLOD(lod);
  for (Shader* shader : AllShaders())
  {
    if (IntShader* runtime = shader->GetRuntimeShader())
      runtime->ComputeActiveSubShaders();
    FixQueuesOfUsers(*shader);
  }
}

void Shader::DropAllParsedShaders()
{
  for (Shader* shader : AllShaders())
  {
    // Materials may have cached passes of the runtime shader deleted below. This also covers users
    // of the default shader, whose text may parse to something else next time.
    for (IntrusiveListNode* node = shader->m_Users.First(); node != shader->m_Users.End(); node = node->GetNext())
      node->GetData<Material>()->ClearPassCache();
    if (shader->m_ParsedShader == s_DefaultRuntimeShader)
      continue;
    delete shader->m_ParsedShader;
    shader->m_ParsedShader = nullptr;
    shader->m_ShadowCasterPass = nullptr;
    shader->m_ShadowCollectorPass = nullptr;
    // Marked so that a look-up during the next round of parsing parses this shader on demand.
    shader->m_NeedsParse = true;
  }
}

void Shader::ParseAllShaders()
{
  for (Shader* shader : AllShaders())
  {
    // Parsing the default object would replace the shared runtime shader it stands for.
    if (IsDefaultShader(shader))
      continue;
    shader->Parse(shader->m_Script.data(), shader->m_Script.size());
    shader->CacheActiveState();
  }
}

void Shader::ReloadAllShaders()
{
  // Everything is dropped before anything is parsed, so a shader that refers to another by name
  // cannot pick up a runtime shader built before the drop.
  DropAllParsedShaders();
  ParseAllShaders();
}

// Defined here because the cast needs the complete Shader type. An object of another class under
// that name gives null.
Shader* ScriptMapper::FindShader(const EngineString& name) const
{
  return dynamic_pptr_cast<Shader>(FindShaderObject(name));
}

IntShader* FindParsedShaderByName(const char* name, int* instanceID)
{
  // Cleared at once so that a failed look-up reports 0.
  if (instanceID != nullptr)
    *instanceID = 0;
  // The outer parse's name stays the one its messages quote and the one its shader
  // takes: the look-up may load the shader from its file, whose Awake parses it, and a
  // shader still unparsed is parsed here.
  const EngineString outer = GetCurrentShaderName();
  ScriptMapper* mapper = GetScriptMapper();
  Shader* shader = mapper != nullptr && name != nullptr ? mapper->FindShader(EngineString(name)) : nullptr;
  if (shader != nullptr && (shader->NeedsParsing() || shader->GetShaderLabShader() == nullptr))
  {
    shader->Parse(shader->GetScriptText().data(), shader->GetScriptText().size());
    shader->CacheActiveState();
  }
  // Restored before the null check, so both outcomes do it. If A uses a pass of B, parsing B
  // leaves B as the current name, and A would otherwise take it.
  SetCurrentShaderName(outer);
  if (shader == nullptr)
    return nullptr;
  if (instanceID != nullptr)
    *instanceID = shader->GetInstanceID();
  // For a shader whose text failed this is the default runtime shader, though the ID reported is
  // still that shader's own.
  return shader->GetRuntimeShader();
}

namespace
{
const ShaderLookup kShaderLookup = {&FindParsedShaderByName};
}

void InitializeShaderSystem()
{
  InitShaderRuntime();
  SetShaderLookup(&kShaderLookup);
}

void CreateDefaultShader()
{
  InitializeDefaultShader();
  GetDefaultShader();
}

void CleanupShaderSystem()
{
  // The look-up is withdrawn first, so that nothing can be resolved by name while the default
  // shader and the shader runtime are being taken down.
  SetShaderLookup(nullptr);
  CleanupDefaultShader();
}
