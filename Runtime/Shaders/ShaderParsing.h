#pragma once
// The entry through which shader text becomes a parse tree (and, with the runtime
// shader builder, a runtime shader). Every parse starts from the default render
// state; its messages go to the ShaderErrors given, with "Parse error: " and the line.

#include <cstddef>
#include <memory>
#include "Runtime/Shaders/ParsedShader.h"
#include "Runtime/GfxDevice/ShaderErrors.h"

class IntShader;

// Clears the messages not marked to keep, then parses. The tree (null on a syntax
// error, when the scanner gave up, or when memory ran out) goes to tree; with a tree
// and no errors (warnings do not count) the runtime shader is built on the current
// device and returned (null when no subshader can run). renderer is the device's
// renderer kind; it selects the subprograms.
std::unique_ptr<IntShader> ParseShaderText(const char* text, size_t length, std::unique_ptr<ParsedShader>& tree, ShaderErrors& errors, int renderer);
// The same without building: whether a runtime shader may be built from the tree.
bool ParseShaderTextTree(const char* text, size_t length, std::unique_ptr<ParsedShader>& tree, ShaderErrors& errors, int renderer);

// Scans and parses one text; null unless the parser accepted it.
std::unique_ptr<ParsedShader> ParseShaderTextToTree(const char* text, size_t length, int renderer, ShaderErrors& errors);

// Whether a SubProgram written for the graphics APIs named in apiText is left out on
// the renderer: the text must contain the renderer's word ("opengl", "d3d9", "d3d11",
// "gles ", ...). A null text never excludes; the null device and ES 1.x keep all.
bool IsSubProgramExcluded(int renderer, const char* apiText);

// A BindChannels pair: attribute targets (13-28) take any source, the others only
// their own kind of source. Otherwise "Invalid channel binding (%d to %d)" at line 0.
bool IsValidChannelBinding(int source, int target, ShaderErrors& errors);

// The name of the shader parsed last; set when the parser reads it, cleared at the
// start of each parse, kept after it for the runtime build's messages.
const EngineString& GetCurrentShaderName();
void SetCurrentShaderName(const EngineString& name);
