#pragma once
// A back end's program object, and the parameter list that says where each material
// property goes in the program's constants.

#include <cstdint>
#include <cstring>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

class PropertySheet;
class ShaderErrors;
class SubProgram;

// Where a program wants each built-in state matrix; register -1: not used.
struct BuiltinStateMatrixTable
{
  struct Entry
  {
    int32_t gpuIndex = -1;
    int16_t rows = 0;
    int16_t cols = 0;
  };
  Entry entries[kBuiltinStateMatrixCount];
};

// Patch records a command list keeps for values that may change between plays.
struct PropertyPatch
{
  int32_t nameID;
  const void* source;   // the value's own storage, null: look it up at play time
  int32_t offset;       // bytes from the base pointer
};

// A texture binding a command list refreshes before each play: the head of its
// 80-byte record (texture, bias, dimension and texgen) and/or its matrix.
class TexEnv;
struct TexturePatch
{
  enum : uint32_t { kRefreshHead = 1, kRefreshMatrix = 2, kHasMatrixName = 4 };
  int32_t nameID;
  int32_t matrixName;   // texture-matrix property, -1 none
  TexEnv* env;          // null: the recording already failed
  int32_t dimension;
  int32_t offset;       // of the record's head, bytes from the base pointer
  uint32_t flags;
};

struct PropertyPatchLists
{
  dynamic_array<PropertyPatch> floats{kMemRenderer};
  dynamic_array<PropertyPatch> vectors{kMemRenderer};
  dynamic_array<PropertyPatch> matrices{kMemRenderer};
  dynamic_array<TexturePatch> textures{kMemRenderer};
  void Clear() { floats.clear(); vectors.clear(); matrices.clear(); textures.clear(); }
};

class GpuProgramParamList
{
public:
  struct ValueParameter
  {
    int32_t nameID;
    int32_t index;
    int32_t arraySize;
    uint8_t rowCount;
    uint8_t colCount;
    uint16_t padding;
  };
  static_assert(sizeof(ValueParameter) == 16);
  struct Lookup
  {
    int32_t nameID;
    int32_t entry;
  };
  struct TextureParameter
  {
    int32_t nameID;
    int32_t unit;
    int32_t dimension;
  };

  GpuProgramParamList();

  ValueParameter* AddVectorParam(int index, int dimension, const char* name);
  // A built-in state matrix only fills its table entry (and gives true).
  bool AddMatrixParam(int index, const char* name, int rowCount, int colCount);
  void AddTextureParam(int unit, const char* name, int dimension);

  GpuProgramParamList& EnsureSorted();
  const ValueParameter* FindVectorParam(int nameID);
  const ValueParameter* FindMatrixParam(int nameID);

  // Writes every value from the sheet into buffer (16 bytes per float or vector, 64
  // per matrix, 80 per texture) and returns the end. With patches, the values that
  // may change between plays are listed with their offset from base.
  uint8_t* WriteValues(const PropertySheet* sheet, uint8_t* buffer, const uint8_t* base, PropertyPatchLists* patches,
                       bool* missingTexture);

  const dynamic_array<ValueParameter>& GetValueParams() const { return m_Values; }
  const dynamic_array<TextureParameter>& GetTextureParams() const { return m_Textures; }
  const BuiltinStateMatrixTable& GetBuiltinMatrixParams() const { return m_BuiltinMatrices; }
  int GetValueBufferSize() const { return m_ValueBufferSize; }
  bool IsSorted() const { return m_SortState == 2; }

private:
  dynamic_array<ValueParameter> m_Values;
  dynamic_array<Lookup> m_VectorLookup;
  dynamic_array<Lookup> m_MatrixLookup;
  dynamic_array<TextureParameter> m_Textures;
  BuiltinStateMatrixTable m_BuiltinMatrices;
  int m_ValueBufferSize;
  int m_SortState;   // 1 after an add, 2 sorted
};

// Walks what WriteValues wrote for the value parameters, in order: each vector or
// float (16 bytes) goes to vector(param, v[4]) and each matrix (64 bytes) to
// matrix(param, m[16]), copied out aligned. Returns where the texture records start.
template <class Vector, class Matrix>
const uint8_t* ForEachWrittenValue(const GpuProgramParamList& params, const uint8_t* values, Vector vector, Matrix matrix)
{
  const uint8_t* at = values;
  for (const GpuProgramParamList::ValueParameter& p : params.GetValueParams())
  {
    if (p.rowCount == 1)
    {
      float v[4];
      std::memcpy(v, at, 16);
      vector(p, v);
      at += 16;
    }
    else
    {
      float m[16];
      std::memcpy(m, at, 64);
      matrix(p, m);
      at += 64;
    }
  }
  return at;
}

class GpuProgram
{
public:
  enum Kind { kKindUnset = -1, kKindVertex = 0, kKindFragment = 1, kKindPair = 2 };

  GpuProgram() = default;
  virtual ~GpuProgram() = default;
  // Binds the program for drawing with the values the parameter list wrote.
  virtual void ApplyGpuProgram(const GpuProgramParamList& params, const uint8_t* values) = 0;

  // False when the back end could not make the API object.
  bool IsSupported() const { return !m_NotSupported; }
  // Whether the fogged variant of a mode (1-3) is still to be made: a threaded
  // client asks the device for it before writing the values it takes.
  virtual bool NeedsFogVariant(int fogMode) const { (void)fogMode; return false; }
  // The parameters of a fog mode's variant; null: those of the owning sub program.
  virtual GpuProgramParamList* GetFogVariantParams(int fogMode) { (void)fogMode; return nullptr; }
  // The vertex channel the program reads at a channel target (1 vertex .. 13-28 generic
  // attributes) by an attribute name of its own, or -1: a program that names its
  // inputs in its text needs them whatever its Bind lines say.
  virtual int GetAttributeChannel(int target) const { (void)target; return -1; }

  int32_t m_Kind = kKindUnset;
  bool m_NotSupported = false;
  bool m_Reserved = false;
};

class SourceGpuProgram : public GpuProgram
{
public:
  explicit SourceGpuProgram(const EngineString& source) : m_SourceText(source) {}
  const EngineString& GetSource() const { return m_SourceText; }

protected:
  EngineString m_SourceText;
  int32_t m_Reserved0 = 0;
  int32_t m_Reserved1 = 0;
};

// Whether the text's header belongs to the current device's renderer; an unknown
// header gives true (the program is then refused when it is made).
bool IsGpuProgramSupportedByRenderer(const char* text);

// Back ends hand their program constructors to the device layer by header group.
enum GpuProgramHeaderKind
{
  kGpuProgramARBVertex, kGpuProgramARBFragment, kGpuProgramGLSL, kGpuProgramGLES,
  kGpuProgramD3D9Vertex, kGpuProgramD3D9Pixel, kGpuProgramD3D11Vertex, kGpuProgramD3D11Pixel,
  kGpuProgramHeaderKindCount
};
typedef GpuProgram* (*GpuProgramFactory)(SubProgram& owner, const EngineString& body, ShaderErrors& errors);
// Null removes it; the previous one is returned.
GpuProgramFactory SetGpuProgramFactory(GpuProgramHeaderKind kind, GpuProgramFactory factory);
// The name of the shader being loaded, for the back ends' program messages (the
// shader system keeps it while it parses).
const EngineString& GetLoadingShaderName();
void SetLoadingShaderName(const EngineString& name);
// Made by CreateGpuProgram from a program text, for the given renderer.
GpuProgram* CreateGpuProgramFromText(int renderer, SubProgram& owner, const EngineString& text, ShaderErrors& errors);
