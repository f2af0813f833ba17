/*
 * Sets up one parse with the default state and an empty tree, lends the parser its stack blocks,
 * and ends the scanner on destruction.
 */
#include "Runtime/Shaders/ShaderParseContext.h"
#include <algorithm>
#include "Runtime/Utilities/FormatToString.h"

ShaderParseContext::ShaderParseContext(int rendererKind, ShaderErrors& messages)
  : renderer(rendererKind), errors(messages), shader(std::make_unique<ParsedShader>()), m_Default(ShaderPassState::MakeDefault())
{
}

ShaderParseContext::~ShaderParseContext()
{
  // Also reached when an exception leaves the parse before its own call to end the text.
  ShaderScannerEndText(*this);
}

void* ShaderParseContext::AllocateParserStack(size_t bytes)
{
  // The context stays the owner, so a block the parser never returns is freed with it.
  m_ParserStacks.push_back(std::unique_ptr<char[]>(new char[bytes]));
  return m_ParserStacks.back().get();
}

void ShaderParseContext::FreeParserStack(void* block)
{
  auto it = std::find_if(m_ParserStacks.begin(), m_ParserStacks.end(), [block](const std::unique_ptr<char[]>& b) { return b.get() == block; });
  // A pointer not handed out here is ignored.
  if (it != m_ParserStacks.end())
    m_ParserStacks.erase(it);
}

void ReportShaderParseError(ShaderParseContext& context, const char* message)
{
  context.errors.Add(FormatToString("Parse error: %s", message), context.line, false, -1);
}
