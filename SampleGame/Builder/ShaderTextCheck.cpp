/*
 * Parses shader texts and builds them on a null graphics device, reporting the first problem as
 * file, line and message. The folder check loads all texts first, then installs a name lookup over
 * them, so a shader can refer to one that sorts after it. Device, capabilities and lookup are
 * process-wide state, swapped in by scoped objects and put back on every return path.
 */
#include "SampleGame/Builder/ShaderTextCheck.h"
#include "SampleGame/Builder/BuiltinShaderTexts.h"
#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <fstream>
#include <sstream>
#include <vector>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderParsing.h"

namespace
{
// The runtime shader is built on a null device of the builder's own unless one is
// current already.
class BuildDevice
{
public:
  BuildDevice() : m_Previous(GetGfxDevicePointer()), m_PreviousReal(GetRealGfxDevicePointer()), m_PreviousCaps(gGraphicsCaps)
  {
    // With a device already current, constructor and destructor both do nothing. This lets
    // CheckShaderText create its own inside the folder check, where the outer one stays in charge.
    if (m_Previous != nullptr)
      return;
    FillNullGraphicsCaps();
    SetGfxDevice(&m_Device);
    SetRealGfxDevice(&m_Device);
  }
  ~BuildDevice()
  {
    if (m_Previous != nullptr)
      return;
    SetGfxDevice(m_Previous);
    SetRealGfxDevice(m_PreviousReal);
    gGraphicsCaps = m_PreviousCaps;
  }

private:
  GfxDevice* m_Previous;
  GfxDevice* m_PreviousReal;
  GraphicsCaps m_PreviousCaps;
  NullGfxDevice m_Device;
};

// The folder's shaders by name, built on demand for fallbacks and UsePass.
struct ShaderLibrary
{
  struct Entry
  {
    std::string text;
    std::unique_ptr<IntShader> shader;
    bool built = false;
  };
  std::map<std::string, Entry> shaders;
};
ShaderLibrary* s_Library = nullptr;

// Builds an entry on its first request and keeps the result. Errors met here are dropped, because
// the folder check reports them when it comes to that text itself.
IntShader* FindLibraryShader(const char* name, int* instanceID)
{
  *instanceID = 0;
  if (s_Library == nullptr)
    return nullptr;
  auto it = s_Library->shaders.find(name);
  if (it == s_Library->shaders.end())
    return nullptr;
  ShaderLibrary::Entry& entry = it->second;
  if (!entry.built)
  {
    // Set before parsing, so shaders that fall back on each other in a circle get a null shader on
    // the second request instead of recursing without end.
    entry.built = true;
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> tree;
    entry.shader = ParseShaderText(entry.text.data(), entry.text.size(), tree, errors, kGfxRendererNull);
    if (entry.shader)
      entry.shader->ComputeActiveSubShaders();
  }
  *instanceID = int(std::distance(s_Library->shaders.begin(), it)) + 1;
  // The ID is the position in the name-sorted map plus one, leaving 0 for "not found". It stays
  // stable because the map is filled before the lookup is installed.
  return entry.shader.get();
}
const ShaderLookup kLibraryLookup = {FindLibraryShader};

struct ScopedLibrary
{
  explicit ScopedLibrary(ShaderLibrary& library) : previous(SetShaderLookup(&kLibraryLookup)) { s_Library = &library; }
  ~ScopedLibrary()
  {
    s_Library = nullptr;
    SetShaderLookup(previous);
  }
  const ShaderLookup* previous;
};

// Two passes, so a real error is reported even when the warning stands before it in the list.
// Other warnings never fail a text.
bool FirstError(const std::string& file, const ShaderErrors& errors, std::string& error)
{
  // An error first; then the warning that nothing runs.
  for (bool errorsOnly : {true, false})
    for (const ShaderErrors::Entry& entry : errors.GetEntries())
      if (!entry.warning || (!errorsOnly && entry.message == "No subshaders can run on this graphics card"))
      {
        error = file + ":" + std::to_string(entry.line) + ": " + entry.message.c_str();
        return true;
      }
  return false;
}
}

bool CheckShaderText(const std::string& file, const std::string& text, std::string& error)
{
  for (int renderer : {0, 4})
  {
    ShaderErrors errors;
    std::unique_ptr<ParsedShader> tree;
    if (!ParseShaderTextTree(text.data(), text.size(), tree, errors, renderer))
    {
      if (!FirstError(file, errors, error))
        error = file + ":1: the shader text could not be parsed";
      return false;
    }
  }
  // Built as the player builds it on the null device: any error, or no subshader
  // that runs, stops the build.
  BuildDevice device;
  ShaderErrors errors;
  std::unique_ptr<ParsedShader> tree;
  std::unique_ptr<IntShader> shader = ParseShaderText(text.data(), text.size(), tree, errors, kGfxRendererNull);
  if (FirstError(file, errors, error))
    return false;
  if (shader == nullptr)
  {
    error = file + ":1: the shader could not be built";
    return false;
  }
  return true;
}

bool CheckShaderTexts(const std::string& folder, std::string& error)
{
  std::vector<std::filesystem::path> files;
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
    if (entry.path().extension() == ".shader")
      files.push_back(entry.path());
  // A folder that cannot be opened gives an empty loop, so the failure shows only here.
  if (failure)
  {
    error = folder + ": " + failure.message();
    return false;
  }
  std::sort(files.begin(), files.end());
  std::vector<std::string> texts;
  ShaderLibrary library;
  for (const std::filesystem::path& path : files)
  {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    if (!file)
    {
      error = path.string() + ": cannot be read";
      return false;
    }
    texts.push_back(text.str());
    // Of two texts with the same shader name the later file answers lookups, but both are still
    // checked from texts.
    library.shaders[ShaderNameOfText(texts.back())].text = texts.back();
  }
  BuildDevice device;
  ScopedLibrary scope(library);
  for (size_t i = 0; i < files.size(); ++i)
    if (!CheckShaderText(files[i].string(), texts[i], error))
      return false;
  return true;
}
