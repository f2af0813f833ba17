#pragma once
// The shader assembler: vs_1_1-vs_3_0 and ps_1_1-ps_3_0 assembly text into the
// instruction form of Platform/Direct3D9 (D3D9ShaderTokens.h). Modifiers, co-issue,
// declarations, constant definitions and flow control are read; register use is
// checked against the shader model; errors come back as text, one line each.

#include <cstddef>
#include <cstdint>
#include "Platform/Direct3D9/D3D9Types.h"

class ID3DXBuffer
{
public:
  virtual void* GetBufferPointer() = 0;
  virtual uint32_t GetBufferSize() = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

protected:
  virtual ~ID3DXBuffer() = default;
};

constexpr uint32_t D3DXSHADER_SKIPVALIDATION = 2;

// Texts longer than this are refused rather than read.
constexpr size_t kD3DXMaxShaderTextBytes = 1 << 20;

// On success *shader holds the instruction words (null errors when there are no
// messages); on failure *shader is null and *errors, when asked for, the messages.
// Macros and include handlers are not supported: pass null.
HRESULT D3DXAssembleShader(const char* text, size_t length, const void* defines, void* include, uint32_t flags, ID3DXBuffer** shader,
                           ID3DXBuffer** errors);

// The instruction form, read back (tests and the device's checks).
enum D3DXRegisterType : uint8_t
{
  kRegTemp = 0, kRegInput, kRegConst, kRegAddress, kRegTexture, kRegRastOut, kRegAttrOut, kRegTexCrdOut,
  kRegOutput, kRegConstInt, kRegColorOut, kRegDepthOut, kRegSampler, kRegConstBool, kRegLoop, kRegMiscType,
  kRegPredicate, kRegLabel,
};
struct D3DXOperand
{
  D3DXRegisterType type;
  uint32_t index;
  uint8_t maskOrSwizzle;   // destination: write mask bits; source: 2 bits per component
  uint8_t modifier;        // source modifier, or destination result modifier bits
  bool relative;
};
struct D3DXInstruction
{
  uint16_t opcode;
  uint8_t operandCount;
  bool coissue;
  bool hasDestination;
  D3DXOperand operands[6];
  float defined[4];        // def / defi / defb values
  uint32_t usage;          // dcl: usage and index, or sampler kind
};
// Reads the instruction words back; false when they are not well formed.
bool D3DXReadInstructions(const uint32_t* words, size_t count, D3DXInstruction* out, size_t capacity, size_t* read);
// The opcode's name ("mov"), null for an unknown number.
const char* D3DXOpcodeName(uint16_t opcode);
