#pragma once
// What the runtime shader tests share: a trace device that reads OpenGL program
// texts (through fake program makers), a shader library for fallbacks and UsePass,
// and building a text into a runtime shader.

#include <map>
#include <memory>
#include <string>
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/Shaders/ShaderParsing.h"

class FakeGpuProgram : public GpuProgram
{
public:
  void ApplyGpuProgram(const GpuProgramParamList&, const uint8_t*) override {}
};

// A trace device that calls itself OpenGL, current and real for the test's life,
// with fake makers for ARB and GLSL program texts.
class ShaderTestDevice
{
public:
  struct Device : public TraceGfxDevice
  {
    Device() { m_Renderer = kGfxRendererOpenGL; }
  };

  ShaderTestDevice() : m_Previous(GetGfxDevicePointer()), m_PreviousReal(GetRealGfxDevicePointer()), m_PreviousCaps(gGraphicsCaps)
  {
    FillNullGraphicsCaps();
    gGraphicsCaps.maxTexImageUnits = 4;
    SetGfxDevice(&m_Device);
    SetRealGfxDevice(&m_Device);
    // Each call hands back the former maker, kept under its kind for the destructor to reinstall.
    for (GpuProgramHeaderKind kind : {kGpuProgramARBVertex, kGpuProgramARBFragment, kGpuProgramGLSL})
      m_Factories[kind] = SetGpuProgramFactory(kind, [](SubProgram&, const EngineString&, ShaderErrors&) -> GpuProgram* { return new FakeGpuProgram(); });
  }
  ~ShaderTestDevice()
  {
    for (GpuProgramHeaderKind kind : {kGpuProgramARBVertex, kGpuProgramARBFragment, kGpuProgramGLSL})
      SetGpuProgramFactory(kind, m_Factories[kind]);
    SetGfxDevice(m_Previous);
    SetRealGfxDevice(m_PreviousReal);
    gGraphicsCaps = m_PreviousCaps;
    GetGlobalProperties().Clear();
  }
  Device& device() { return m_Device; }

private:
  GfxDevice* m_Previous;
  GfxDevice* m_PreviousReal;
  GraphicsCaps m_PreviousCaps;
  GpuProgramFactory m_Factories[kGpuProgramHeaderKindCount] = {};
  // Declared last, so the former globals above are saved before this device is constructed.
  Device m_Device;
};

struct BuiltShader
{
  std::unique_ptr<IntShader> shader;
  ShaderErrors errors;
  std::string Messages() const
  {
    std::string all;
    for (const ShaderErrors::Entry& e : errors.GetEntries())
      all += std::string(e.message.c_str()) + "\n";
    return all;
  }
};

// A text that cannot be built gives a null shader; whatever was recorded about it is in errors,
// which Messages joins one per line.
inline BuiltShader BuildShader(const std::string& text, int renderer = kGfxRendererOpenGL)
{
  BuiltShader built;
  std::unique_ptr<ParsedShader> tree;
  built.shader = ParseShaderText(text.data(), text.size(), tree, built.errors, renderer);
  if (built.shader)
    built.shader->ComputeActiveSubShaders();
  return built;
}

// Shaders by name from texts, built when first asked for (as the Shader assets do).
class ShaderTestLibrary
{
public:
  explicit ShaderTestLibrary(std::initializer_list<std::pair<const std::string, std::string> > texts)
  {
    for (auto& [name, text] : texts)
      m_Entries[name].text = text;
    // The lookup is a plain function without an object argument, so it reaches the library through
    // this static pointer; one library may live at a time.
    s_Active = this;
    m_Previous = SetShaderLookup(&kLookup);
  }
  ~ShaderTestLibrary()
  {
    SetShaderLookup(m_Previous);
    s_Active = nullptr;
  }
  IntShader* Get(const std::string& name)
  {
    int id = 0;
    return Find(name.c_str(), &id);
  }
  int lookups = 0;

private:
  struct Entry
  {
    std::string text;
    BuiltShader built;
    bool done = false;
  };
  static IntShader* Find(const char* name, int* instanceID)
  {
    *instanceID = 0;
    ShaderTestLibrary* self = s_Active;
    ++self->lookups;
    auto it = self->m_Entries.find(name);
    // An unknown name leaves the ID at 0. A known one gets 100 plus its place in the sorted map:
    // with "A" and "B" held, B gets 101.
    if (it == self->m_Entries.end())
      return nullptr;
    if (!it->second.done)
    {
      // Marked before the build, so a text whose fallback leads back to its own name finds a null
      // shader instead of building itself without end. A failed build is not repeated either.
      it->second.done = true;
      it->second.built = BuildShader(it->second.text);
    }
    *instanceID = 100 + int(std::distance(self->m_Entries.begin(), it));
    return it->second.built.shader.get();
  }
  static inline ShaderTestLibrary* s_Active = nullptr;
  static constexpr ShaderLookup kLookup = {&ShaderTestLibrary::Find};
  std::map<std::string, Entry> m_Entries;
  const ShaderLookup* m_Previous;
};
