#pragma once
// Everything one parse of a shader text works on: the scanner, the messages, the
// state stack and the pieces of the tree being built. Made per parse, so nothing
// carries over from one text to the next; beside it only the name of the shader
// parsed last is kept (for the runtime build's messages), and the registries.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPassState.h"

// Text of a token: a view into the scan buffer, valid while the parse runs.
struct ShaderToken
{
  const char* data;
  uint32_t size;
};

// A float literal or a float property reference, as the parser's stack holds it.
struct ShaderFloatToken
{
  float value;
  int32_t propertyID;
};

class ShaderParseContext
{
public:
  ShaderParseContext(int renderer, ShaderErrors& errors);
  ~ShaderParseContext();
  ShaderParseContext(const ShaderParseContext&) = delete;
  ShaderParseContext& operator=(const ShaderParseContext&) = delete;

  ShaderPassState& Top() { return m_Pushed.empty() ? m_Default : *m_Pushed.back(); }
  void PushState() { m_Pushed.push_back(std::make_unique<ShaderPassState>(Top())); }
  void PopState()
  {
    if (!m_Pushed.empty())
      m_Pushed.pop_back();
  }

  // The parser's own stack, grown in blocks this context frees whatever happens.
  void* AllocateParserStack(size_t bytes);
  void FreeParserStack(void* block);

  int renderer;
  ShaderErrors& errors;
  int line = 1;                               // the line messages are reported at
  std::unique_ptr<ParsedShader> shader;

  // Scanner state.
  void* scanner = nullptr;
  int commentDepth = 0;
  int64_t lineDirectiveValue = 0;
  int lineDirectiveDigits = 0;
  bool directiveIsWarning = false;

  // Pieces of the tree under construction.
  std::vector<std::unique_ptr<ParsedPass> > passes;   // of the current subshader
  std::unique_ptr<ParsedPass> grabPass;
  std::vector<ParsedTextureStage> stages;             // of the current pass
  std::unique_ptr<ParsedProgram> slots[ParsedPass::kSlotCount];
  std::unique_ptr<ParsedProgram> program;
  ParsedSubProgram subProgram;
  bool skipSubProgram = false;
  ShaderTagMap tagList;
  ShaderChannelBindings bindList;
  float defaultVector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  ShaderTexturePropertyDefault textureDefault;
  ShaderVectorValue colorValue;

private:
  ShaderPassState m_Default;
  std::vector<std::unique_ptr<ShaderPassState> > m_Pushed;
  std::vector<std::unique_ptr<char[]> > m_ParserStacks;
};

// Adds "Parse error: <message>" as an error at the current line.
void ReportShaderParseError(ShaderParseContext& context, const char* message);

// The scanner over one text (the text is copied). Begin throws what the scanner's
// allocation throws; the parse entry turns that into a message.
void ShaderScannerBeginText(ShaderParseContext& context, const char* text, size_t length);
void ShaderScannerEndText(ShaderParseContext& context);

// Raised by the scanner when it cannot go on (out of memory above all).
struct ShaderScannerFailure
{
  const char* message;
};

// Test hook: the scanner's allocations fail once this many more have been made
// (negative: never).
void SetShaderScannerAllocationLimit(int allocations);

// Runs the parser over the text begun; 0 accepted, 1 syntax error, 2 memory exhausted.
int ShaderParser(ShaderParseContext& context);
