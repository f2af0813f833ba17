/*
 * Takes a shader text through scanner and parser to a tree, and on to a runtime shader if the tree
 * exists and no errors were recorded. ParseShaderText goes through ParseShaderTextTree, which
 * clears old messages before ParseShaderTextToTree does the work. Scanner failures and lost
 * allocations end as messages and a null tree. Two separate checks decide which subprograms and
 * channel bindings are accepted.
 */
#include "Runtime/Shaders/ShaderParsing.h"
#include <climits>
#include <cstring>
#include <new>
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Shaders/IntShader.h"
#include "Runtime/Shaders/ShaderParseContext.h"
#include "Runtime/Utilities/FormatToString.h"

// Kept by the device layer, whose back ends quote it in their program messages.
const EngineString& GetCurrentShaderName()
{
  return GetLoadingShaderName();
}

void SetCurrentShaderName(const EngineString& name)
{
  SetLoadingShaderName(name);
}

bool IsSubProgramExcluded(int renderer, const char* apiText)
{
  if (apiText == nullptr)
    return false;
  // These renderers keep every subprogram, whatever its text names.
  if (renderer == 4 || renderer == 7 || renderer > 10)
    return false;
  // The trailing spaces matter: "gles " is not found in "glesdesktop ", so the two words stay
  // apart.
  static const char* const kWords[11] = {"opengl", "d3d9", "d3d11", "ps3", nullptr, nullptr, "xbox360", nullptr, "gles ", "flash", "glesdesktop "};
  if (renderer < 0 || kWords[renderer] == nullptr)
    return true;
  return std::strstr(apiText, kWords[renderer]) == nullptr;
}

bool IsValidChannelBinding(int source, int target, ShaderErrors& errors)
{
  bool valid = false;
  // Attribute targets are tested first, so they pass with any source, even -1. For the rest the
  // source decides: uv0 (3) may go to 4 through 12, while normal (1) to 2 is refused.
  if (target >= 13 && target <= 28)
    valid = true;
  else if (source == 0)
    valid = target == 1;
  else if (source == 1)
    valid = target == 3;
  else if (source == 2)
    valid = target == 2;
  else if (source >= 3 && source <= 5)
    valid = target >= 4 && target <= 12;
  if (!valid)
    errors.Add(FormatToString("Invalid channel binding (%d to %d)", source, target), 0, false, -1);
  return valid;
}

std::unique_ptr<ParsedShader> ParseShaderTextToTree(const char* text, size_t length, int renderer, ShaderErrors& errors)
{
  SetCurrentShaderName(EngineString());
  // Declared outside the try block so that the handlers can still report at the line the scan had
  // reached.
  ShaderParseContext context(renderer, errors);
  int result = 2;
  try
  {
    // The scanner counts its buffer in an int (and two bytes of end marker).
    if (length > size_t(INT_MAX) - 2)
      throw ShaderScannerFailure{"out of dynamic memory in yy_scan_bytes()"};
    // A null text is parsed as an empty one, and its length is ignored.
    ShaderScannerBeginText(context, text != nullptr ? text : "", text != nullptr ? length : 0);
    result = ShaderParser(context);
  }
  catch (const ShaderScannerFailure& failure)
  {
    // "out of dynamic memory in ...", "out of memory expanding start-condition stack"
    ReportShaderParseError(context, std::strncmp(failure.message, "out of ", 7) == 0 ? "memory exhausted" : failure.message);
    result = 2;
  }
  catch (const std::bad_alloc&)
  {
    ReportShaderParseError(context, "memory exhausted");
    result = 2;
  }
  ShaderScannerEndText(context);
  if (result != 0)
    return nullptr;
  // The tree is a member of the context, not a local, so it needs an explicit move to outlive the
  // context.
  return std::move(context.shader);
}

bool ParseShaderTextTree(const char* text, size_t length, std::unique_ptr<ParsedShader>& tree, ShaderErrors& errors, int renderer)
{
  errors.ClearForParse();
  tree = ParseShaderTextToTree(text, length, renderer, errors);
  // A tree with errors gives false, yet it stays with the caller through tree.
  return tree != nullptr && !errors.HasErrors();
}

std::unique_ptr<IntShader> ParseShaderText(const char* text, size_t length, std::unique_ptr<ParsedShader>& tree, ShaderErrors& errors, int renderer)
{
  if (!ParseShaderTextTree(text, length, tree, errors, renderer))
    return nullptr;
  return CreateIntShader(*tree, errors);
}
