/*
 * Collects a program's parameters, writes their values into one packed byte block, and picks the
 * factory that turns program text into a program object. Adds append parameters and grow the
 * expected block size; the first search or write afterwards sorts them by name id and rebuilds the
 * look-ups. The block follows that sorted order, values first and textures after, so a reader must
 * walk the same list with no adds in between. Program text is classified by its leading header,
 * which decides both the renderer it needs and the factory slot it goes to.
 */
#include "Runtime/GfxDevice/GpuProgram.h"
#include <algorithm>
#include <cstring>
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"
#include <type_traits>

// ---------------------------------------------------------------- parameter lists

GpuProgramParamList::GpuProgramParamList()
  : m_Values(kMemRenderer), m_VectorLookup(kMemRenderer), m_MatrixLookup(kMemRenderer), m_Textures(kMemRenderer),
    m_ValueBufferSize(0), m_SortState(2)
{
}

// The returned pointer aims into m_Values: another add may move the array, and a sort may put a
// different entry in its place, so use it at once.
GpuProgramParamList::ValueParameter* GpuProgramParamList::AddVectorParam(int index, int dimension, const char* name)
{
  ValueParameter p = {FastPropertyName(name).index, index, 1, 1, uint8_t(dimension), 0};
  m_Values.push_back(p);
  // A full 16-byte slot whatever the dimension, because WriteValues pads a single float with three
  // zeros.
  m_ValueBufferSize += 16;
  m_SortState = 1;
  return &m_Values.back();
}

bool GpuProgramParamList::AddMatrixParam(int index, const char* name, int rowCount, int colCount)
{
  int builtin = 0;
  // Built-in state matrices stay out of m_Values, so they take no room in the value block and
  // cannot be found by FindMatrixParam. Adding the same one again overwrites its register and
  // size.
  if (FindBuiltinStateMatrix(name, &builtin))
  {
    BuiltinStateMatrixTable::Entry& e = m_BuiltinMatrices.entries[builtin];
    e.gpuIndex = index;
    e.rows = int16_t(rowCount);
    e.cols = int16_t(colCount);
    return true;
  }
  ValueParameter p = {FastPropertyName(name).index, index, 1, uint8_t(rowCount), uint8_t(colCount), 0};
  m_Values.push_back(p);
  // Counted as a whole 4x4 matrix even for a smaller one such as 3x4, since WriteValues copies all
  // 16 floats.
  m_ValueBufferSize += 64;
  m_SortState = 1;
  return true;
}

void GpuProgramParamList::AddTextureParam(int unit, const char* name, int dimension)
{
  m_Textures.push_back(TextureParameter{FastPropertyName(name).index, unit, dimension});
  // Matches the fixed texture record size. Textures are written in the order they were added, so
  // the sort state stays as it is.
  m_ValueBufferSize += 80;
}

GpuProgramParamList& GpuProgramParamList::EnsureSorted()
{
  if (m_SortState != 1)
    return *this;
  // Stable, so entries sharing a name id keep the order in which they were added, and a search
  // finds the earliest.
  std::stable_sort(m_Values.begin(), m_Values.end(), [](const ValueParameter& a, const ValueParameter& b) { return a.nameID < b.nameID; });
  m_VectorLookup.clear();
  m_MatrixLookup.clear();
  for (size_t i = 0; i < m_Values.size(); ++i)
  {
    // The look-ups hold positions in m_Values, so they must be rebuilt after each sort. With a
    // vector of id 5, a matrix of id 3 and a float of id 9, the sorted order is 3, 5, 9: the
    // matrix look-up gets {3, 0} and the vector look-up {5, 1} and {9, 2}.
    Lookup l = {m_Values[i].nameID, int32_t(i)};
    (m_Values[i].rowCount == 1 ? m_VectorLookup : m_MatrixLookup).push_back(l);
  }
  // Entries are sorted already, so the look-ups are too.
  m_SortState = 2;
  return *this;
}

namespace
{
const GpuProgramParamList::ValueParameter* BinaryFind(const dynamic_array<GpuProgramParamList::Lookup>& lookup,
                                                      const dynamic_array<GpuProgramParamList::ValueParameter>& values, int nameID)
{
  // Finds the first entry not below nameID, which may be a larger id or the end; both mean the
  // name is absent.
  const GpuProgramParamList::Lookup* it = std::lower_bound(lookup.begin(), lookup.end(), nameID,
                                                           [](const GpuProgramParamList::Lookup& l, int id) { return l.nameID < id; });
  if (it == lookup.end() || it->nameID != nameID)
    return nullptr;
  return &values[it->entry];
}
}

const GpuProgramParamList::ValueParameter* GpuProgramParamList::FindVectorParam(int nameID)
{
  EnsureSorted();
  return BinaryFind(m_VectorLookup, m_Values, nameID);
}

const GpuProgramParamList::ValueParameter* GpuProgramParamList::FindMatrixParam(int nameID)
{
  EnsureSorted();
  return BinaryFind(m_MatrixLookup, m_Values, nameID);
}

// Sorts first, because the block layout is the order of m_Values. The caller provides at least
// GetValueBufferSize() bytes at buffer, and base must not lie after buffer when offsets are to
// count forward from it. A null sheet reads the global properties instead.
uint8_t* GpuProgramParamList::WriteValues(const PropertySheet* sheet, uint8_t* buffer, const uint8_t* base, PropertyPatchLists* patches,
                                          bool* missingTexture)
{
  EnsureSorted();
  const PropertySheet& props = sheet != nullptr ? *sheet : GetGlobalProperties();
  // A value found in the sheet itself is final once copied. One that came from the global or
  // built-in properties, or was not found, can differ at the next play and so needs a patch
  // record.
  auto wantsPatch = [](int source) { return source == kPropertyFromGlobal || source == kPropertyFromBuiltin || source == kPropertyNotFound; };
  for (const ValueParameter& p : m_Values)
  {
    int source = kPropertyNotFound;
    // Taken before buffer advances, so it names the start of this value. If buffer starts 32 bytes
    // after base, a leading float gets offset 32 and the vector after it 48.
    const int32_t offset = int32_t(buffer - base);
    if (p.rowCount == 1 && p.colCount == 1)
    {
      const float* where = nullptr;
      float v[4] = {props.GetFloat(p.nameID, &source, &where), 0.0f, 0.0f, 0.0f};
      std::memcpy(buffer, v, 16);
      buffer += 16;
      if (patches != nullptr && wantsPatch(source))
        patches->floats.push_back(PropertyPatch{p.nameID, source == kPropertyNotFound ? nullptr : where, offset});
    }
    else if (p.rowCount == 1)
    {
      const Vector4f* where = nullptr;
      Vector4f v = props.GetVector(p.nameID, &source, &where);
      std::memcpy(buffer, &v, 16);
      buffer += 16;
      if (patches != nullptr && wantsPatch(source))
        patches->vectors.push_back(PropertyPatch{p.nameID, source == kPropertyNotFound ? nullptr : where, offset});
    }
    else
    {
      const Matrix4x4f* where = nullptr;
      Matrix4x4f m = props.GetMatrix(p.nameID, &source, &where);
      std::memcpy(buffer, m.m_Data, 64);
      buffer += 64;
      if (patches != nullptr && wantsPatch(source))
        patches->matrices.push_back(PropertyPatch{p.nameID, source == kPropertyNotFound ? nullptr : where, offset});
    }
  }
  for (const TextureParameter& t : m_Textures)
  {
    // Zeroed so that a texture without an environment still gives a defined record.
    TexEnvDeviceData data = {};
    TexEnv* env = props.GetTexEnv(t.nameID);
    if (patches != nullptr)
    {
      // Textures are listed whatever their source, unlike values, and a missing one is listed too,
      // with a null env.
      patches->textures.push_back(TexturePatch{t.nameID, -1, env, t.dimension, int32_t(buffer - base),
                                               TexturePatch::kRefreshHead | TexturePatch::kRefreshMatrix});
      if (env == nullptr && missingTexture != nullptr)
        *missingTexture = true;
    }
    if (env != nullptr)
      env->PrepareDeviceData(t.nameID, sheet, data);
    // Set after PrepareDeviceData so that it stands whatever that call stored: in the written
    // record this field carries the texture unit, not the property name.
    data.nameID = t.unit;
    std::memcpy(buffer, &data, sizeof(data));
    // Advances for a missing texture too, which keeps the offsets of the later records right.
    buffer += sizeof(data);
  }
  return buffer;
}

// ---------------------------------------------------------------- program headers

namespace
{
enum HeaderGroup { kHeaderARBvp, kHeaderARBfp, kHeaderGLSL, kHeaderGLES, kHeaderATI, kHeaderD3D9vs, kHeaderD3D9ps, kHeaderD3D11vs, kHeaderD3D11ps, kHeaderOther, kHeaderUnknown };

struct Header
{
  const char* text;
  HeaderGroup group;
};

// In the order they are tested; each compared on exactly its own length.
const Header kHeaders[] = {
  {"!!ARBvp1.0", kHeaderARBvp}, {"3.0-!!ARBvp1.0", kHeaderARBvp},
  {"!!ARBfp1.0", kHeaderARBfp}, {"3.0-!!ARBfp1.0", kHeaderARBfp},
  {"!!GLSL", kHeaderGLSL}, {"!!GLES", kHeaderGLES}, {"!!ATIfs1.0", kHeaderATI},
  {"vs_1_1", kHeaderD3D9vs}, {"vs_2_0", kHeaderD3D9vs}, {"vs_3_0", kHeaderD3D9vs},
  {"ps_2_0", kHeaderD3D9ps}, {"ps_3_0", kHeaderD3D9ps},
  {"vs_dx11", kHeaderD3D11vs}, {"ps_dx11", kHeaderD3D11ps},
  {"vs_360", kHeaderOther}, {"ps_360", kHeaderOther}, {"sce_vp_rsx", kHeaderOther}, {"sce_fp_rsx", kHeaderOther},
  {"agal_vs", kHeaderOther}, {"agal_ps", kHeaderOther}};

// Matches only at the very start of the text, so leading blanks make a header unknown. For
// "!!GLSL" followed by source, headerLength becomes 6; for an unknown header it is 0.
HeaderGroup FindHeader(const char* text, size_t& headerLength)
{
  const size_t length = std::strlen(text);
  for (const Header& h : kHeaders)
  {
    const size_t n = std::strlen(h.text);
    // The length test comes first so that memcmp does not read past the end of a short text.
    if (length >= n && std::memcmp(text, h.text, n) == 0)
    {
      headerLength = n;
      return h.group;
    }
  }
  headerLength = 0;
  return kHeaderUnknown;
}

bool IsRendererGLES(int renderer)
{
  return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererReservedGLES;
}

const char kATIMessage[] = "@TODO: found ATIfs1.0 shader; those are not supported anymore\n";

// One slot per header kind, indexed by the enum value; a kind with nothing installed yields a null
// factory.
constinit ServiceSlot<std::remove_pointer_t<GpuProgramFactory>> s_Factories[kGpuProgramHeaderKindCount];
}

bool IsGpuProgramSupportedByRenderer(const char* text)
{
  size_t headerLength = 0;
  const int renderer = HasGfxDevice() ? GetRealGfxDevice().GetRenderer() : -1;
  // Null text is treated as empty, which has no known header and therefore gives true.
  switch (FindHeader(text != nullptr ? text : "", headerLength))
  {
  case kHeaderARBvp: case kHeaderARBfp: case kHeaderGLSL: return renderer == kGfxRendererOpenGL;
  case kHeaderGLES: return IsRendererGLES(renderer);
  case kHeaderATI: ConsolePrintf("%s", kATIMessage); return false;
  case kHeaderD3D9vs: case kHeaderD3D9ps: return renderer == kGfxRendererD3D9;
  case kHeaderD3D11vs: case kHeaderD3D11ps: return renderer == kGfxRendererD3D11;
  case kHeaderOther: return false;
  default: return true;
  }
}

namespace
{
EngineString& LoadingShaderName()
{
  // Built on first use, so other static initialisers can call this before the file's own globals
  // are ready.
  static EngineString name;
  return name;
}
}

const EngineString& GetLoadingShaderName()
{
  return LoadingShaderName();
}

void SetLoadingShaderName(const EngineString& name)
{
  LoadingShaderName() = name;
}

GpuProgramFactory SetGpuProgramFactory(GpuProgramHeaderKind kind, GpuProgramFactory factory)
{
  // The kind is used directly as an index, so it must be below kGpuProgramHeaderKindCount.
  return s_Factories[kind].Install(factory);
}

GpuProgram* CreateGpuProgramFromText(int renderer, SubProgram& owner, const EngineString& text, ShaderErrors& errors)
{
  size_t headerLength = 0;
  // Gives null without adding an error when the renderer differs or no factory is installed, so
  // callers must handle a null result even with an empty error list.
  auto make = [&](GpuProgramHeaderKind kind, bool rendererMatches, size_t skip) -> GpuProgram* {
    GpuProgramFactory factory = s_Factories[kind].Get();
    if (!rendererMatches || factory == nullptr)
      return nullptr;
    // The body lives only for the duration of the factory call; a program that needs the text
    // later has to keep its own copy.
    EngineString body(text.c_str() + skip);
    return factory(owner, body, errors);
  };
  switch (FindHeader(text.c_str(), headerLength))
  {
  case kHeaderARBvp: return make(kGpuProgramARBVertex, renderer == kGfxRendererOpenGL, 0);
  case kHeaderARBfp: return make(kGpuProgramARBFragment, renderer == kGfxRendererOpenGL, 0);
  // The GLSL and GLES markers are cut off before the factory sees the text. The other kinds pass 0
  // and keep their header in the body.
  case kHeaderGLSL: return make(kGpuProgramGLSL, renderer == kGfxRendererOpenGL, headerLength);
  case kHeaderGLES: return make(kGpuProgramGLES, IsRendererGLES(renderer), headerLength);
  case kHeaderATI: ConsolePrintf("%s", kATIMessage); return nullptr;
  case kHeaderD3D9vs: return make(kGpuProgramD3D9Vertex, renderer == kGfxRendererD3D9, 0);
  case kHeaderD3D9ps: return make(kGpuProgramD3D9Pixel, renderer == kGfxRendererD3D9, 0);
  case kHeaderD3D11vs: return make(kGpuProgramD3D11Vertex, renderer == kGfxRendererD3D11, 0);
  case kHeaderD3D11ps: return make(kGpuProgramD3D11Pixel, renderer == kGfxRendererD3D11, 0);
  case kHeaderOther: return nullptr;
  default: break;
  }
  // This marker is in no header group, so it arrives here. It is only logged, while the two cases
  // below add to errors.
  if (text == "!!error")
    ConsolePrintf("Shader had programs with errors, disabling subshader\n");
  else if (text.empty())
    errors.Add(EngineString("Empty program string"), -1, false, renderer);
  else
    errors.Add(FormatToString("Unrecognized program string: %.10s ...", text.c_str()), -1, false, renderer);
  return nullptr;
}
