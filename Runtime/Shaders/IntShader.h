#pragma once
// The runtime shader built from a parsed shader text: the subshaders this device can
// run, then its fallback's; per render path the subshader to use under the level of
// detail; queue and projector flag from the first subshader's tags; the defaults.

#include <memory>
#include <vector>
#include "Runtime/Utilities/EngineString.h"

class PropertySheet;
class ShaderErrors;
class SubShader;
struct ParsedShader;

enum { kRenderPathCount = 4 };

class IntShader
{
public:
  struct Dependency { EngineString name; EngineString shaderName; };

  IntShader();
  ~IntShader();
  IntShader(const IntShader&) = delete;
  IntShader& operator=(const IntShader&) = delete;

  // Per render path (0 vertex lit, 1 vertex lightmapped, 2 forward, 3 pre-pass) the
  // first subshader under the LOD that serves it, unless an earlier path already
  // uses a better one (path 1 excepted); then queue and projector flag.
  void ComputeActiveSubShaders();
  void SetMaximumLOD(int lod);
  int GetMaximumLOD() const { return m_MaximumLOD; }
  // With firstSubShaderOnly, the first subshader's tag; else the first that has it.
  int GetTag(int key, bool firstSubShaderOnly) const;
  // The shader name of the dependency of that exact name, or null.
  const char* GetDependency(const char* name) const;
  // A new sheet with the defaults (count 1, the caller's).
  PropertySheet* CopyDefaultProperties() const;

  int GetSubShaderCount() const { return int(m_SubShaders.size()); }
  SubShader& GetSubShader(int index) const { return *m_SubShaders[size_t(index)]; }
  int GetActiveSubShaderIndex(int renderPath) const { return renderPath >= 0 && renderPath < kRenderPathCount ? m_ActiveSubShader[renderPath] : -1; }
  int GetRenderQueue() const { return m_RenderQueue; }
  bool GetIgnoreProjector() const { return m_IgnoreProjector; }
  const PropertySheet& GetDefaultProperties() const { return *m_DefaultProperties; }
  const EngineString& GetFallbackName() const { return m_FallbackName; }
  const std::vector<Dependency>& GetDependencies() const { return m_Dependencies; }
  const std::vector<int>& GetDependencyShaderIDs() const { return m_DependencyShaderIDs; }

  // Building (CreateIntShader's steps).
  void AppendSubShader(SubShader* subShader);
  void AddFallbackSubShaders(const EngineString& ownerName);
  void ResolveDependencies(const EngineString& ownerName);
  void SetFallbackName(const EngineString& name) { m_FallbackName = name; }
  std::vector<Dependency>& GetDependencies() { return m_Dependencies; }
  std::vector<int>& GetDependencyShaderIDs() { return m_DependencyShaderIDs; }
  void SetDefaultProperties(PropertySheet* sheet);

private:
  std::vector<SubShader*> m_SubShaders;
  int m_ActiveSubShader[kRenderPathCount] = {-1, -1, -1, -1};
  int m_RenderQueue = 2000;
  int m_MaximumLOD = -1;
  bool m_IgnoreProjector = false;
  PropertySheet* m_DefaultProperties;
  EngineString m_FallbackName;
  std::vector<Dependency> m_Dependencies;
  std::vector<int> m_DependencyShaderIDs;
};

// Builds the runtime shader; null (with "No subshaders can run on this graphics card"
// unless the text said Fallback Off) when no subshader is left.
std::unique_ptr<IntShader> CreateIntShader(const ParsedShader& parsed, ShaderErrors& errors);
// The default sheet of a Properties block.
PropertySheet* MakeDefaultPropertySheet(const ParsedShader& parsed);

// "BACKGROUND" 1000, "GEOMETRY" 2000, "ALPHATEST" 2450, "TRANSPARENT" 3000,
// "OVERLAY" 4000, in any case, optionally followed by a signed offset.
bool ParseRenderQueue(const char* text, int& queue);

// Shaders by name, for fallbacks, dependencies and UsePass; installed by the code
// that owns the Shader assets. It may parse a shader on demand (nesting).
struct ShaderLookup
{
  // The shader's runtime shader (may be null) and instance id (0 not found).
  IntShader* (*FindParsedShaderByName)(const char* name, int* instanceID);
};
const ShaderLookup* SetShaderLookup(const ShaderLookup* lookup);
// Through the installed lookup, guarding against cycles: a shader being built
// answers "not found", and nesting is bounded.
IntShader* FindShaderForBuild(const char* name, int* instanceID);

// The global maximum LOD (every shader without its own).
int GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int lod);

// Once: the global maximum LOD, global sheet and default texture environments.
void InitShaderRuntime();
void CleanupShaderRuntime();
