#pragma once
// The shader instruction form the layer's shader objects take (the assembler in
// Platform/D3DX9 writes it). Words:
//   [0] version: 0xFFFE0000 | major << 8 | minor for vertex shaders, 0xFFFF0000 | ... for pixel
//   [1] total length in words, header included
//   then instructions, each [opcode | word count << 16] followed by its operand words.

#include <cstdint>

constexpr uint32_t kD3DVertexShaderTag = 0xFFFE0000u;
constexpr uint32_t kD3DPixelShaderTag = 0xFFFF0000u;
constexpr uint32_t kD3DShaderHeaderWords = 2;

inline uint32_t D3DShaderVersionWord(bool pixel, int major, int minor)
{
  return (pixel ? kD3DPixelShaderTag : kD3DVertexShaderTag) | uint32_t(major) << 8 | uint32_t(minor);
}
inline bool D3DShaderTokensArePixel(const uint32_t* tokens) { return (tokens[0] & 0xFFFF0000u) == kD3DPixelShaderTag; }
inline bool D3DShaderTokensAreVertex(const uint32_t* tokens) { return (tokens[0] & 0xFFFF0000u) == kD3DVertexShaderTag; }
