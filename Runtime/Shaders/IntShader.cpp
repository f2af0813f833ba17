/*
 * Turns a parsed shader into the runtime shader. CreateIntShader builds the subshaders, appends
 * clones of the fallback's, then records dependencies and deletes the subshaders that fail
 * validation for the device. Other shaders are found through an installed lookup that may start a
 * nested build, so a stack of the names being built stops cycles. Choosing a subshader per render
 * path is a separate step, ComputeActiveSubShaders, which building does not run. The rest parses
 * render queue text and sets up or clears the shared shader state.
 */
#include "Runtime/Shaders/IntShader.h"
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/SubShader.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constinit ServiceSlot<const ShaderLookup> s_Lookup;

// Fallbacks and dependencies may parse other shaders while one is built.
enum { kMaxShaderBuildNesting = 16 };
// Works as a stack with the innermost build last; BuildScope pushes and pops it, and
// FindShaderForBuild reads it.
std::vector<EngineString> s_ShadersBeingBuilt;

int s_GlobalMaximumLOD = INT_MAX;
bool s_ShaderRuntimeInitialized = false;

// Ties the stack entry to a scope, so the early null return of CreateIntShader pops it as well.
struct BuildScope
{
  explicit BuildScope(const EngineString& name) { s_ShadersBeingBuilt.push_back(name); }
  ~BuildScope() { s_ShadersBeingBuilt.pop_back(); }
};

// The caller owns the result. The pass count is kept here by hand, as a UsePass can bring in
// several passes: a normal pass, a UsePass that finds 2 and a grab pass count 1 + 2 + 1 = 4.
SubShader* BuildSubShader(const ParsedSubShader& parsed, std::vector<int>& dependencyShaderIDs, ShaderErrors& errors)
{
  SubShader* sub = new SubShader();
  for (const auto& parsedPass : parsed.passes)
  {
    switch (parsedPass->kind)
    {
    case ParsedPass::kNormal:
      sub->AppendPass(Pass::Build(*parsedPass, errors));
      sub->SetPassCount(sub->GetPassCount() + 1);
      break;
    case ParsedPass::kGrabPass:
      sub->AppendPass(Pass::BuildGrab(*parsedPass));
      sub->SetPassCount(sub->GetPassCount() + 1);
      break;
    case ParsedPass::kUsePass:
    {
      const int found = ResolveUsePass(parsedPass->usePassPath, *sub, dependencyShaderIDs, errors);
      // A UsePass that finds nothing drops the whole subshader, even if earlier passes were built;
      // CreateIntShader skips the null and goes on with the next one.
      if (found == 0)
      {
        delete sub;
        return nullptr;
      }
      sub->SetPassCount(sub->GetPassCount() + found);
      break;
    }
    }
  }
  sub->GetTags() = parsed.tags;
  sub->SetLOD(parsed.lod);
  return sub;
}
}

// Starts with an empty sheet, so that the destructor and SetDefaultProperties can release the old
// one without a null test.
IntShader::IntShader() : m_DefaultProperties(new PropertySheet())
{
}

IntShader::~IntShader()
{
  m_DefaultProperties->Release();
  for (SubShader* sub : m_SubShaders)
    delete sub;
}

// Takes over the caller's reference: the old sheet is released and no reference is added to the
// new one.
void IntShader::SetDefaultProperties(PropertySheet* sheet)
{
  m_DefaultProperties->Release();
  m_DefaultProperties = sheet;
}

void IntShader::AppendSubShader(SubShader* subShader)
{
  m_SubShaders.push_back(subShader);
}

// Has to run again when the subshaders, their tags or the limit change. SetMaximumLOD does so
// itself, while SetGlobalMaximumShaderLOD just stores its number, which a shader without its own
// limit takes up at the next call here.
void IntShader::ComputeActiveSubShaders()
{
  for (SubShader* sub : m_SubShaders)
    sub->ComputeRenderPathFlags();
  // -1 means the shader has no limit of its own.
  const int lod = m_MaximumLOD != -1 ? m_MaximumLOD : s_GlobalMaximumLOD;
  for (int path = 0; path < kRenderPathCount; ++path)
  {
    m_ActiveSubShader[path] = -1;
    for (size_t i = 0; i < m_SubShaders.size(); ++i)
      if (m_SubShaders[i]->GetLOD() <= lod && (m_SubShaders[i]->GetRenderPathFlags() & (1 << path)) != 0)
      {
        m_ActiveSubShader[path] = int(i);
        break;
      }
    // A lower index is a better subshader. If path 0 uses subshader 1 and path 2 found subshader
    // 2, then 1 < 2 and path 2 is set to -1; had both found subshader 1, both would keep it. Path
    // 1 keeps what it found, but still counts as an earlier path for 2 and 3.
    if (path == 1)
      continue;
    for (int earlier = 0; earlier < path; ++earlier)
      if (m_ActiveSubShader[earlier] != -1 && m_ActiveSubShader[earlier] < m_ActiveSubShader[path])
        m_ActiveSubShader[path] = -1;
  }
  const int queueKey = GetShaderTagID("QUEUE");
  const int projectorKey = GetShaderTagID("IGNOREPROJECTOR");
  const int trueValue = GetShaderTagID("true");
  // Both defaults are set before the empty check, so a repeated call does not keep values from an
  // earlier state.
  m_RenderQueue = 2000;
  m_IgnoreProjector = false;
  if (m_SubShaders.empty())
    return;
  const SubShader& first = *m_SubShaders[0];
  const int queueValue = first.GetTag(queueKey);
  if (queueValue != -1)
  {
    const EngineString text = GetShaderTagName(queueValue);
    int queue = 2000;
    if (ParseRenderQueue(text.c_str(), queue))
      m_RenderQueue = queue;
    else
      ErrorString(EngineString("Undefined Queue: '") + text + "'");
  }
  // GetTag gives -1 for a missing tag. Without the second test, a trueValue of -1 would match that
  // and turn the flag on.
  m_IgnoreProjector = first.GetTag(projectorKey) == trueValue && trueValue != -1;
}

void IntShader::SetMaximumLOD(int lod)
{
  if (lod == m_MaximumLOD)
    return;
  m_MaximumLOD = lod;
  ComputeActiveSubShaders();
}

int IntShader::GetTag(int key, bool firstSubShaderOnly) const
{
  for (const SubShader* sub : m_SubShaders)
  {
    const int value = sub->GetTag(key);
    if (value != -1 || firstSubShaderOnly)
      return value;
  }
  return -1;
}

const char* IntShader::GetDependency(const char* name) const
{
  for (const Dependency& d : m_Dependencies)
    if (name != nullptr && d.name == name)
      return d.shaderName.c_str();
  return nullptr;
}

PropertySheet* IntShader::CopyDefaultProperties() const
{
  return new PropertySheet(*m_DefaultProperties);
}

// The fallback keeps its own subshaders and this shader gets clones, because each IntShader
// deletes the ones it holds.
void IntShader::AddFallbackSubShaders(const EngineString& ownerName)
{
  if (m_FallbackName.empty())
    return;
  int instanceID = 0;
  IntShader* fallback = FindShaderForBuild(m_FallbackName.c_str(), &instanceID);
  // The id and the pointer are separate answers. A shader that is known but has no runtime shader
  // gives an id with null: the message is printed, yet the id is still recorded as a dependency
  // below.
  if (instanceID != 0 && fallback != nullptr)
  {
    for (SubShader* sub : fallback->m_SubShaders)
      m_SubShaders.push_back(sub->Clone());
  }
  else
    ConsolePrintf("Shader '%s': fallback shader '%s' not found\n", ownerName.c_str(), m_FallbackName.c_str());
  if (instanceID != 0)
    m_DependencyShaderIDs.push_back(instanceID);
}

// Must follow AddFallbackSubShaders, so that the clones are validated and get their channels too.
void IntShader::ResolveDependencies(const EngineString& ownerName)
{
  for (const Dependency& d : m_Dependencies)
  {
    int instanceID = 0;
    FindShaderForBuild(d.shaderName.c_str(), &instanceID);
    if (instanceID != 0)
      m_DependencyShaderIDs.push_back(instanceID);
    else
      ConsolePrintf("Shader '%s': dependency '%s' shader '%s' not found\n", ownerName.c_str(), d.name.c_str(), d.shaderName.c_str());
  }
  // Runs from last to first, so erasing an element does not shift those still to be checked.
  for (size_t i = m_SubShaders.size(); i-- > 0;)
    if (!m_SubShaders[i]->ValidateForDevice(m_DefaultProperties))
    {
      delete m_SubShaders[i];
      m_SubShaders.erase(m_SubShaders.begin() + long(i));
    }
  // The assigns gathered here are not read; the calls are made for their effect on the subshaders.
  ShaderChannelAssigns unused;
  for (SubShader* sub : m_SubShaders)
    sub->ComputeChannels(unused, m_DefaultProperties);
}

// The caller owns the returned sheet; CreateIntShader hands it to SetDefaultProperties.
PropertySheet* MakeDefaultPropertySheet(const ParsedShader& parsed)
{
  PropertySheet* sheet = new PropertySheet();
  for (const ParsedProperty& p : parsed.properties)
  {
    const int id = FastPropertyName(p.name.c_str()).index;
    switch (p.type)
    {
    case ParsedProperty::kColor:
      // The mark sets a colour apart from a kVector property, which is stored the same way.
      // Material converts between gamma and linear only for ids marked like this.
      sheet->AddColorProperty(id);
      sheet->SetVector(id, Vector4f(p.defaultValue[0], p.defaultValue[1], p.defaultValue[2], p.defaultValue[3]));
      break;
    case ParsedProperty::kVector:
      sheet->SetVector(id, Vector4f(p.defaultValue[0], p.defaultValue[1], p.defaultValue[2], p.defaultValue[3]));
      break;
    case ParsedProperty::kFloat:
    // A range is stored as a plain float; the sheet gets its default but not its limits.
    case ParsedProperty::kRange:
      sheet->SetFloat(id, p.defaultValue[0]);
      break;
    case ParsedProperty::kTexture:
    {
      // -1 stands for no name, the same index FastPropertyName::Init gives an empty one.
      const int defaultName = p.texture.defaultName.empty() ? -1 : FastPropertyName(p.texture.defaultName.c_str()).index;
      const int matrix = p.texture.matrixName.empty() ? -1 : FastPropertyName(p.texture.matrixName.c_str()).index;
      sheet->AddTexEnv(id, new TexEnv(defaultName, matrix, p.texture.dimension, p.texture.texGenMode));
      break;
    }
    }
  }
  return sheet;
}

std::unique_ptr<IntShader> CreateIntShader(const ParsedShader& parsed, ShaderErrors& errors)
{
  // The names quoted below stay the outer shader's, whatever a nested parse sets.
  const EngineString ownerName = parsed.name;
  // On the stack before the first lookup, so a UsePass, fallback or dependency that leads back
  // here is answered as not found.
  BuildScope scope(ownerName);
  std::unique_ptr<IntShader> shader(new IntShader());
  // Only a shader naming itself is reported as an error here. A longer loop, A to B to A, ends in
  // FindShaderForBuild when B asks for A.
  if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
    errors.Add(FormatToString("can't fallback to the same shader name '%s'", parsed.name.c_str()), 0, true, -1);
  else
    shader->SetFallbackName(parsed.fallbackName);
  for (const ParsedShader::Dependency& d : parsed.dependencies)
    shader->GetDependencies().push_back(IntShader::Dependency{d.name, d.shaderName});
  // Needed before ResolveDependencies, which validates the subshaders and computes their channels
  // against this sheet.
  shader->SetDefaultProperties(MakeDefaultPropertySheet(parsed));
  for (const auto& sub : parsed.subShaders)
    if (SubShader* built = BuildSubShader(*sub, shader->GetDependencyShaderIDs(), errors))
      shader->AppendSubShader(built);
  shader->AddFallbackSubShaders(ownerName);
  shader->ResolveDependencies(ownerName);
  // Tested after the fallback's clones are in and validation is done, so a shader whose own
  // subshaders all failed can still live on its fallback. On null, the unique_ptr frees the partly
  // built shader.
  if (shader->GetSubShaderCount() == 0)
  {
    if (!parsed.fallbackOff)
      errors.Add(EngineString("No subshaders can run on this graphics card"), -1, true, -1);
    return nullptr;
  }
  return shader;
}

// Matches a queue name as a prefix and reads a number after it. "Geometry+10" becomes
// "GEOMETRY+10", the rest "+10" gives 10, and the queue is 2010; "Transparent-1" gives 2999. Text
// after the digits is ignored. On false, queue is left as it was, so callers keep their default.
bool ParseRenderQueue(const char* text, int& queue)
{
  if (text == nullptr)
    return false;
  static const struct { const char* name; int value; } kQueues[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};
  EngineString upper(text);
  for (char& c : upper)
    c = ToUpperASCII(c);
  for (const auto& q : kQueues)
  {
    const size_t length = std::strlen(q.name);
    if (upper.compare(0, length, q.name) != 0)
      continue;
    if (upper.size() == length)
    {
      queue = q.value;
      return true;
    }
    const char* rest = upper.c_str() + length;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make
    // a good offset fail.
    errno = 0;
    const long long offset = std::strtoll(rest, &end, 10);
    // No digits follow, as in "GEOMETRY+" or "GEOMETRYX": not this queue, and the loop ends in
    // false if no other name fits.
    if (end == rest)
      continue;
    // An offset past the int range is no queue at all.
    if (errno == ERANGE || offset < INT_MIN - (long long)q.value || offset > INT_MAX - (long long)q.value)
      return false;
    queue = q.value + int(offset);
    return true;
  }
  return false;
}

const ShaderLookup* SetShaderLookup(const ShaderLookup* lookup) { return s_Lookup.Install(lookup); }

// The id is zeroed first, so each refusal below reads as "not found" to a caller that tests only
// the id.
IntShader* FindShaderForBuild(const char* name, int* instanceID)
{
  *instanceID = 0;
  const ShaderLookup* lookup = s_Lookup.Get();
  if (name == nullptr || lookup == nullptr || lookup->FindParsedShaderByName == nullptr)
    return nullptr;
  // The stack already counts the shader that is asking: with 15 names on it a lookup may still
  // start a 16th build, with 16 it is refused.
  if (s_ShadersBeingBuilt.size() >= kMaxShaderBuildNesting)
    return nullptr;
  for (const EngineString& building : s_ShadersBeingBuilt)
    if (building == name)
      return nullptr;
  return lookup->FindParsedShaderByName(name, instanceID);
}

int GetGlobalMaximumShaderLOD() { return s_GlobalMaximumLOD; }
void SetGlobalMaximumShaderLOD(int lod) { s_GlobalMaximumLOD = lod; }

void InitShaderRuntime()
{
  // A second call does nothing, so a limit set after the first one is not reset to INT_MAX.
  if (s_ShaderRuntimeInitialized)
    return;
  s_ShaderRuntimeInitialized = true;
  s_GlobalMaximumLOD = INT_MAX;
  // The results of these two calls are dropped; they are made for their effect alone.
  GetGlobalProperties();
  GetDefaultTexEnv(0);
  InstallTexEnvTextureLinks();
}

void CleanupShaderRuntime()
{
  GetGlobalProperties().Clear();
  UninstallTexEnvTextureLinks();
  ResetGrabTextures();
  // Lets a later InitShaderRuntime do its work again.
  s_ShaderRuntimeInitialized = false;
}
