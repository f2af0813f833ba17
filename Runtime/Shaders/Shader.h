#pragma once
// A shader asset: the text of one shader, parsed into a runtime shader when loaded
// or given new text. Text that fails, or leaves no subshader the device can run,
// draws with the shared default shader (magenta).

#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/IntrusiveList.h"

class IntShader;
class Pass;
class PropertySheet;
struct ShaderChannelAssigns;

class Shader : public TextAsset
{
  DECLARE_ENGINE_CLASS(Shader, TextAsset, 48)
  DECLARE_OBJECT_SERIALIZE()
public:
  Shader(MemoryLabel label, CreationKind kind);
  ~Shader() override;

  void Awake(AwakeReason reason) override;
  void ThreadAwake() override;
  // The name the text declares, not m_Name.
  const char* GetName() const override { return m_ShaderName.c_str(); }
  const EngineString& GetScriptClassName() const override { return m_ShaderName; }
  void SetScriptText(const EngineString& text) override { SetScript(text); }
  // Stores and parses the text; true when the shader runs (not the default one).
  bool SetScript(const EngineString& text);

  void Parse(const char* text, size_t length);
  void CacheActiveState();
  bool IsSupported() const;
  int GetRenderQueue() const;
  // The passes that count for drawing in that subshader; 0 outside.
  int GetPassCount(int subShaderIndex) const;

  // The runtime shader; the default one for unsupported text, null while unparsed.
  IntShader* GetShaderLabShader() const { return m_ParsedShader; }
  // The default runtime shader stands in for an unparsed one; null only while no
  // device has let the default one be built.
  IntShader* GetRuntimeShader() const;
  bool NeedsParsing() const { return m_NeedsParse; }

  const ShaderChannelAssigns* ApplyPass(int subShaderIndex, int passIndex, const PropertySheet& sheet);
  bool IsGrabPass(int subShaderIndex, int passIndex) const;
  bool HasShadowCasterPass() const { return m_ShadowCasterPass != nullptr; }
  bool HasShadowCollectorPass() const { return m_ShadowCollectorPass != nullptr; }
  const ShaderChannelAssigns* ApplyShadowCasterPass(const PropertySheet& sheet);
  const ShaderChannelAssigns* ApplyShadowCollectorPass(const PropertySheet& sheet);
  // A new sheet (one reference, the caller's) copied from the runtime shader's defaults.
  PropertySheet* MakePropertySheet() const;
  // Null without a runtime shader.
  const PropertySheet* GetDefaultProperties() const;
  void AddMaterialUser(IntrusiveListNode& node) { m_Users.PushBack(node); }
  const IntrusiveList& GetUsers() const { return m_Users; }
  int GetSubShaderWithTag(int tagKey, int tagValue) const;

  int GetMaximumLOD() const;
  void SetMaximumLOD(int lod);
  static int GetGlobalMaximumLOD();
  static void SetGlobalMaximumLOD(int lod);

  // After a device reset: every shader parsed again from its text.
  static void ReloadAllShaders();
  static void DropAllParsedShaders();
  static void ParseAllShaders();

private:
  IntShader* m_ParsedShader;
  Pass* m_ShadowCasterPass;
  Pass* m_ShadowCollectorPass;
  IntrusiveList m_Users;
  EngineString m_ShaderName;
  bool m_NeedsParse;
};

// The shared runtime shader of unsupported text, made once from the built-in text.
void InitializeDefaultShader();
IntShader* GetDefaultRuntimeShader();
// The Shader object that stands for a missing shader (hide flags 13), made on first use.
Shader* GetDefaultShader();
void CleanupDefaultShader();
// The built-in text of the default shader.
const char* GetDefaultShaderText();
bool IsDefaultShader(const Shader* shader);

// Fallbacks, dependencies and UsePass find shaders here: through the name map, parsing
// one still marked unparsed. The instance ID is 0 when none is found.
IntShader* FindParsedShaderByName(const char* name, int* instanceID);
// Engine start-up and shutdown steps: the shader runtime and the name lookup, the
// default shader, and their cleanup.
void InitializeShaderSystem();
void CreateDefaultShader();
void CleanupShaderSystem();
