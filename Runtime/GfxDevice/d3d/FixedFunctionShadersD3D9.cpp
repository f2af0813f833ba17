/*
 * Turns a fixed-function key into a vs_2_0 vertex shader by joining prewritten pieces of assembler
 * text, and builds vertex declarations from channel masks. For a new key, ChooseVertexFragments
 * lists the pieces in order, LinkVertexFragments gives their named values registers and fills in
 * the placeholders, and the resulting text is assembled and handed to the device. Results sit in
 * two static maps, failed creations included, so a key or mask that failed is not tried again
 * until the matching release function empties its map. The maps hold the references to the
 * Direct3D objects, and callers get plain pointers without an added reference. The order of the
 * list matters throughout: a value has to be written by an earlier piece than the one that reads
 * it.
 */
#include "Runtime/GfxDevice/d3d/FixedFunctionShadersD3D9.h"
#include <cstring>
#include <map>
#include <vector>
#include "Platform/D3DX9/D3DXShaderAssembler.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/GpuProgramsD3D9.h"

namespace
{
// One piece of shader text with what the linker must know about it. The linker does not derive
// inputs, reads or writes from the text, so these fields have to be kept in step with it by hand.
struct VertexFragment
{
  // Has to name each vertex input the text uses: the linker numbers inputs from this mask alone
  // and prints the number without a further check.
  uint32_t inputs;         // bit 0 position, 1 normal, 2 first UV, 3 second UV, 4 colour
  // The union over a shader's fragments is handed to the caller. In the table the bits follow the
  // constants the text reads: 0x1 c0-c3, 0x2 c4-c7, 0x4 c8-c10, 0x8 the texture matrices, 0x10
  // c44, 0x20 c57, 0x40 c45, 0x80 c46, 0x100 c47, 0x200 the light registers with c48 and the loop
  // counts.
  uint32_t flags;
  // Each bit indexes kDependencyFragments; AddVertexFragment puts those fragments into the list
  // ahead of this one.
  uint32_t dependencies;   // bit 0 camera position, 1 camera normal, 2 view, 3 reflection, 4 object normal
  // Allows $TMPARAM0 to $TMPARAM3 in the text; without it such a placeholder makes linking fail.
  bool textureMatrix;
  // How many scratch registers $TMP0, $TMP1 and so on stand for. They hold nothing from one
  // fragment to the next. The normalize fragment needs one because nrm may not write the register
  // it reads.
  int temporaries;
  // Space-separated names of values made by earlier fragments; $0 stands for the argument given
  // with the use. A name used in the text but left out here and in writes would not keep its
  // register reserved at this point.
  const char* reads;
  // Values this fragment creates or changes. The light fragments list DIFF although they add to
  // it, which keeps its register reserved while they run.
  const char* writes;
  // $O_NAME is a linked value, $I_0 the value named by the argument, $PARAM the texture unit.
  const char* text;
};

// Indexed by the kVF constants, so the row order has to match them. The light loops keep their
// register index in CNOR.w: c48 gives the start and c45.y the step, which has to be 4 because each
// light takes four registers, c60 to c63 for the first.
const VertexFragment kFragments[kVertexFragmentCount] = {
  {0x1, 0x1, 0x0, false, 0, "", "",
   "dp4 oPos.x, $IPOS, c0\ndp4 oPos.y, $IPOS, c1\ndp4 oPos.z, $IPOS, c2\ndp4 oPos.w, $IPOS, c3\n"},   // position transform
  {0x2, 0x0, 0x0, false, 0, "", "NORM",
   "mov $O_NORM, $INOR\n"},   // object normal
  {0x0, 0x0, 0x10, false, 1, "NORM", "NORM",
   "nrm $TMP0.xyz, $O_NORM\nmov $O_NORM.xyz, $TMP0\n"},   // normalize normal
  {0x1, 0x0, 0x0, false, 0, "", "OPOS",
   "mov $O_OPOS, $IPOS\n"},   // object position
  {0x1, 0x2, 0x0, false, 0, "", "CPOS",
   "mul $O_CPOS, $IPOS.y, c5\nmad $O_CPOS, c4, $IPOS.x, $O_CPOS\nmad $O_CPOS, c6, $IPOS.z, $O_CPOS\nmad $O_CPOS, c7, $IPOS.w, $O_CPOS\n"},   // camera-space position
  {0x0, 0x4, 0x10, false, 0, "NORM", "CNOR",
   "mul $O_CNOR, $O_NORM.y, c9\nmad $O_CNOR, c8, $O_NORM.x, $O_CNOR\nmad $O_CNOR, c10, $O_NORM.z, $O_CNOR\n"},   // camera-space normal
  {0x0, 0x0, 0x1, false, 0, "CPOS", "VIEW",
   "dp3 $O_VIEW.w, $O_CPOS, $O_CPOS\nrsq $O_VIEW.w, $O_VIEW.w\nmul $O_VIEW, -$O_CPOS, $O_VIEW.w\n"},   // view vector
  {0x0, 0x0, 0x6, false, 0, "CNOR VIEW", "REFL",
   "mov $O_REFL.xyz, $O_VIEW\ndp3 $O_REFL.w, $O_REFL, $O_CNOR\nadd $O_REFL.w, $O_REFL.w, $O_REFL.w\nmad $O_REFL.xyz, $O_REFL.w, $O_CNOR, -$O_REFL\n"},   // reflection vector
  {0x0, 0x40, 0x8, false, 1, "REFL", "SPHR",
   "mul $TMP0.xy, $O_REFL, $O_REFL\nadd $O_SPHR.w, $TMP0.y, $TMP0.x\nadd $O_SPHR.z, $O_REFL.z, c45.z\nmad $O_SPHR.z, $O_SPHR.z, $O_SPHR.z, $O_SPHR.w\nmul $O_SPHR.z, $O_SPHR.z, c45.y\nrsq $O_SPHR.z, $O_SPHR.z\nmad $O_SPHR.xy, $O_REFL, $O_SPHR.z, c45.w\n"},   // sphere-map coordinate
  {0x4, 0x0, 0x0, false, 0, "", "UV0",
   "mov $O_UV0, $IUV0\n"},   // first texture coordinate
  {0x8, 0x0, 0x0, false, 0, "", "UV1",
   "mov $O_UV1, $IUV1\n"},   // second texture coordinate
  {0x0, 0x0, 0x0, false, 0, "$0", "",
   "mov oT$PARAM, $I_0\n"},   // texture coordinate output, no matrix
  {0x0, 0x8, 0x0, true, 1, "$0", "",
   "mul $TMP0, $I_0.y, $TMPARAM1\nmad $TMP0, $TMPARAM0, $I_0.x, $TMP0\nadd oT$PARAM, $TMPARAM3, $TMP0\n"},   // texture coordinate output, 2D matrix
  {0x0, 0x8, 0x0, true, 1, "$0", "",
   "mul $TMP0, $I_0.y, $TMPARAM1\nmad $TMP0, $TMPARAM0, $I_0.x, $TMP0\nmad $TMP0, $TMPARAM2, $I_0.z, $TMP0\nadd oT$PARAM, $TMPARAM3, $TMP0\n"},   // texture coordinate output, 3D matrix
  {0x10, 0x0, 0x0, false, 0, "", "",
   "mov oD0, $ICOL\n"},   // vertex colour output (no lighting)
  {0x0, 0x40, 0x0, false, 0, "", "DIFF",
   "mov $O_DIFF, c45.xxxz\n"},   // lighting start
  {0x0, 0x240, 0x2, false, 1, "CNOR", "DIFF",
   "mov $O_CNOR.w, c48.y\nrep i1\n  mova a0.x, $O_CNOR.w\n  dp3 $TMP0.x, $O_CNOR, c61[a0.x]\n  slt $TMP0.w, c45.x, $TMP0.x\n  mul $TMP0.xyz, $TMP0.x, c62[a0.x]\n  mad $O_DIFF.xyz, $TMP0.w, $TMP0, $O_DIFF\n  add $O_CNOR.w, $O_CNOR.w, c45.y\nendrep\n"},   // directional lights
  {0x0, 0x240, 0x3, false, 3, "CNOR CPOS", "DIFF",
   "mov $O_CNOR.w, c48.z\nrep i2\n  mova a0.x, $O_CNOR.w\n  add $TMP1.xyz, -$O_CPOS, c60[a0.x]\n  dp3 $TMP0.w, $TMP1, $TMP1\n  rsq $TMP1.w, $TMP0.w\n  mul $TMP1.xyz, $TMP1, $TMP1.w\n  dp3 $TMP1.x, $O_CNOR, $TMP1\n  slt $TMP1.y, c63[a0.x].z, $TMP0.w\n  mov $TMP1.z, c45.z\n  mad $TMP0.w, c63[a0.x].w, $TMP0.w, $TMP1.z\n  rcp $TMP0.w, $TMP0.w\n  mad $TMP0.w, $TMP1.y, -$TMP0.w, $TMP0.w\n  sge $TMP1.y, $TMP1.x, c45.x\n  mul $TMP2, $TMP1.x, c62[a0.x]\n  mul $TMP2, $TMP0.w, $TMP2\n  mad $O_DIFF.xyz, $TMP1.y, $TMP2, $O_DIFF\n  add $O_CNOR.w, $O_CNOR.w, c45.y\nendrep\n"},   // point lights
  {0x0, 0x240, 0x3, false, 3, "CNOR CPOS", "DIFF",
   "mov $O_CNOR.w, c48.x\nrep i0\n  mova a0.x, $O_CNOR.w\n  add $TMP1.xyz, -$O_CPOS, c60[a0.x]\n  dp3 $TMP0.w, $TMP1, $TMP1\n  rsq $TMP1.w, $TMP0.w\n  mul $TMP1.xyz, $TMP1, $TMP1.w\n  dp3 $TMP1.w, $O_CNOR, $TMP1\n  dp3 $TMP1.x, $TMP1, c61[a0.x]\n  add $TMP1.x, $TMP1.x, -c63[a0.x].y\n  mul $TMP1.x, $TMP1.x, c63[a0.x].x\n  mov $TMP1.z, c45.z\n  mad $TMP1.y, c63[a0.x].w, $TMP0.w, $TMP1.z\n  rcp $TMP1.y, $TMP1.y\n  slt $TMP0.w, c63[a0.x].z, $TMP0.w\n  mad $TMP0.w, $TMP0.w, -$TMP1.y, $TMP1.y\n  max $TMP1.x, $TMP1.x, c45.x\n  min $TMP1.x, $TMP1.x, c45.z\n  mul $TMP0.w, $TMP0.w, $TMP1.x\n  sge $TMP1.x, $TMP1.w, c45.x\n  mul $TMP2, $TMP1.w, c62[a0.x]\n  mul $TMP2, $TMP0.w, $TMP2\n  mad $O_DIFF.xyz, $TMP1.x, $TMP2, $O_DIFF\n  add $O_CNOR.w, $O_CNOR.w, c45.y\nendrep\n"},   // spot lights
  {0x0, 0x40, 0x0, false, 0, "", "DIFF SPEC",
   "mov $O_DIFF, c45.xxxz\nmov $O_SPEC, c45.x\n"},   // lighting start with specular
  {0x0, 0x340, 0x6, false, 2, "CNOR VIEW", "DIFF SPEC",
   "mov $O_CNOR.w, c48.y\nrep i1\n  mova a0.x, $O_CNOR.w\n  mov $TMP0.xyz, c61[a0.x]\n  dp3 $TMP1.x, $O_CNOR, $TMP0\n  slt $TMP0.w, c45.x, $TMP1.x\n  mul $TMP1, $TMP1.x, c62[a0.x]\n  mad $O_DIFF.xyz, $TMP0.w, $TMP1, $O_DIFF\n  add $TMP0.xyz, $TMP0, $O_VIEW\n  nrm $TMP1.xyz, $TMP0\n  dp3 $TMP1.w, $TMP1, $O_CNOR\n  max $TMP1.w, $TMP1.w, c45.x\n  pow $TMP1.w, $TMP1.w, c47.w\n  mul $TMP1.w, $TMP1.w, $TMP0.w\n  mad $O_SPEC.xyz, $TMP1.w, c62[a0.x], $O_SPEC\n  add $O_CNOR.w, $O_CNOR.w, c45.y\nendrep\n"},   // directional lights with specular
  {0x0, 0x340, 0x7, false, 3, "CNOR CPOS VIEW", "DIFF SPEC",
   "mov $O_CNOR.w, c48.z\nrep i2\n  mova a0.x, $O_CNOR.w\n  add $TMP1.xyz, -$O_CPOS, c60[a0.x]\n  dp3 $TMP0.w, $TMP1, $TMP1\n  rsq $TMP1.w, $TMP0.w\n  mul $TMP1.xyz, $TMP1, $TMP1.w\n  dp3 $TMP0.x, $O_CNOR, $TMP1\n  slt $TMP0.y, c63[a0.x].z, $TMP0.w\n  mov $TMP0.z, c45.z\n  mad $TMP0.w, c63[a0.x].w, $TMP0.w, $TMP0.z\n  rcp $TMP0.w, $TMP0.w\n  mad $TMP0.w, $TMP0.y, -$TMP0.w, $TMP0.w\n  sge $TMP0.y, $TMP0.x, c45.x\n  mul $TMP2, $TMP0.x, c62[a0.x]\n  mul $TMP2, $TMP0.w, $TMP2\n  mad $O_DIFF.xyz, $TMP0.y, $TMP2, $O_DIFF\n  add $TMP2.xyz, $TMP1, $O_VIEW\n  nrm $TMP1.xyz, $TMP2\n  dp3 $TMP1.w, $TMP1, $O_CNOR\n  max $TMP1.w, $TMP1.w, c45.x\n  pow $TMP1.w, $TMP1.w, c47.w\n  mul $TMP1.w, $TMP1.w, $TMP0.w\n  mul $TMP1.w, $TMP1.w, $TMP0.y\n  mad $O_SPEC.xyz, $TMP1.w, c62[a0.x], $O_SPEC\n  add $O_CNOR.w, $O_CNOR.w, c45.y\nendrep\n"},   // point lights with specular
  {0x0, 0x340, 0x7, false, 3, "CNOR CPOS VIEW", "DIFF SPEC",
   "mov $O_CNOR.w, c48.x\nrep i0\n  mova a0.x, $O_CNOR.w\n  add $TMP1.xyz, -$O_CPOS, c60[a0.x]\n  dp3 $TMP0.w, $TMP1, $TMP1\n  rsq $TMP1.w, $TMP0.w\n  mul $TMP1.xyz, $TMP1, $TMP1.w\n  dp3 $TMP1.w, $O_CNOR, $TMP1\n  dp3 $TMP0.x, $TMP1, c61[a0.x]\n  add $TMP0.x, $TMP0.x, -c63[a0.x].y\n  mul $TMP0.x, $TMP0.x, c63[a0.x].x\n  mov $TMP0.z, c45.z\n  mad $TMP0.y, c63[a0.x].w, $TMP0.w, $TMP0.z\n  rcp $TMP0.y, $TMP0.y\n  slt $TMP0.w, c63[a0.x].z, $TMP0.w\n  mad $TMP0.w, $TMP0.w, -$TMP0.y, $TMP0.y\n  max $TMP0.x, $TMP0.x, c45.x\n  min $TMP0.x, $TMP0.x, c45.z\n  mul $TMP0.w, $TMP0.w, $TMP0.x\n  sge $TMP0.x, $TMP1.w, c45.x\n  mul $TMP2, $TMP1.w, c62[a0.x]\n  mul $TMP2, $TMP0.w, $TMP2\n  mad $O_DIFF.xyz, $TMP0.x, $TMP2, $O_DIFF\n  add $TMP2.xyz, $TMP1, $O_VIEW\n  nrm $TMP1.xyz, $TMP2\n  dp3 $TMP1.w, $TMP1, $O_CNOR\n  max $TMP1.w, $TMP1.w, c45.x\n  pow $TMP2.x, $TMP1.w, c47.w\n  mul $TMP2.x, $TMP2.x, $TMP0.w\n  mul $TMP2.x, $TMP2.x, $TMP0.x\n  mad $O_SPEC.xyz, $TMP2.x, c62[a0.x], $O_SPEC\n  add $O_CNOR.w, $O_CNOR.w, c45.y\nendrep\n"},   // spot lights with specular
  {0x0, 0xd0, 0x0, false, 0, "DIFF", "",
   "mul $O_DIFF, $O_DIFF, c46\nadd $O_DIFF.xyz, $O_DIFF, c44\nmin oD0, $O_DIFF, c45.z\n"},   // lit colour output
  {0x0, 0x140, 0x0, false, 0, "SPEC", "",
   "mul $O_SPEC, $O_SPEC, c47\nmin oD1, $O_SPEC, c45.z\n"},   // specular output
  {0x10, 0x70, 0x0, false, 0, "DIFF", "",
   "mul $O_DIFF, $O_DIFF, $ICOL\nmad $O_DIFF.xyz, $ICOL, c57, $O_DIFF\nadd $O_DIFF.xyz, $O_DIFF, c44\nmin oD0, $O_DIFF, c45.z\n"},   // lit colour output, vertex colour as ambient and diffuse
  {0x10, 0xd0, 0x0, false, 0, "DIFF", "",
   "mul $O_DIFF, $O_DIFF, c46\nadd $O_DIFF.xyz, c44, $O_DIFF\nadd $O_DIFF, $O_DIFF, $ICOL\nmin oD0, $O_DIFF, c45.z\n"},   // lit colour output, vertex colour as emission
  {0x0, 0x40, 0x0, false, 0, "", "",
   "mov oD0, c45.z\n"},   // white colour output (no lighting)
};

// Position in this array is the bit number in VertexFragment::dependencies.
const int kDependencyFragments[5] = {kVFCameraPosition, kVFCameraNormal, kVFViewVector, kVFReflectionVector, kVFObjectNormal};
// This array and the next are indexed by the bit number in VertexFragment::inputs.
const char* const kInputNames[5] = {"$IPOS", "$INOR", "$IUV0", "$IUV1", "$ICOL"};
const char* const kInputDeclarations[5] = {"dcl_position", "dcl_normal", "dcl_texcoord0", "dcl_texcoord1", "dcl_color"};
// vs_2_0 offers twelve temporary registers, r0 to r11; linked values and scratch registers share
// them.
constexpr int kTemporaryCount = 12;

// Texture coordinate source code -> the fragment making it, and the linked value's name.
const int kSourceFragments[7] = {kVFUV0, kVFUV1, kVFSphereMap, kVFObjectPosition, kVFCameraPosition, kVFReflectionVector, kVFCameraNormal};
// Runs parallel to kSourceFragments: each name has to be one its fragment writes, or the texture
// output finds no value to read and linking fails.
const char* const kSourceNames[7] = {"UV0", "UV1", "SPHR", "OPOS", "CPOS", "REFL", "CNOR"};

// Splits at spaces: "DIFF SPEC" gives two names, an empty string none, and repeated spaces add no
// empty names.
std::vector<std::string> SplitNames(const char* names)
{
  std::vector<std::string> out;
  std::string current;
  for (const char* at = names;; ++at)
  {
    // The terminator is handled like a space so that the last name is stored before the loop ends.
    if (*at == ' ' || *at == '\0')
    {
      if (!current.empty())
        out.push_back(current);
      current.clear();
      if (*at == '\0')
        break;
    }
    else
      current += *at;
  }
  return out;
}

// Ends a name at a dot or comma, so "$O_CNOR.w" yields CNOR and the component suffix is copied
// through as ordinary text.
bool IsNameChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A value passed between fragments in a temporary register.
struct LinkedValue
{
  std::string name;
  // Positions in the fragment list of the first and last use, both inclusive; the register is
  // reserved over this whole span.
  int first, last;
  int reg = -1;
};

// The shader is null when linking, assembling or creation failed, or when there was no device. The
// text is empty if linking failed.
struct CacheEntry
{
  IDirect3DVertexShader9* shader;
  uint32_t flags;
  std::string text;
};
// Destroying the map releases no shader; ReleaseFixedFunctionShaders does that.
std::map<FixedFunctionKeyD3D9, CacheEntry>& Cache()
{
  static std::map<FixedFunctionKeyD3D9, CacheEntry> cache;
  return cache;
}
}

// Adds a fragment after everything it depends on, unless the same use is already listed. The
// argument is kept as a pointer, so the string has to outlive the list.
void AddVertexFragment(VertexFragmentList& list, int fragment, const char* argument, int parameter)
{
  // Fragment, parameter and argument must all match to count as a duplicate, so one texture output
  // fragment can be listed once per unit. Arguments are compared by content, and two null ones are
  // equal.
  for (int i = 0; i < list.count; ++i)
  {
    const VertexFragmentUse& use = list.uses[i];
    if (use.fragment != fragment || use.parameter != parameter)
      continue;
    if ((use.argument == nullptr && argument == nullptr) || (use.argument != nullptr && argument != nullptr && strcmp(use.argument, argument) == 0))
      return;
  }
  // Dependencies go in first, recursively. Adding the sphere map to an empty list gives object
  // normal, camera normal, camera position, view vector, reflection vector, sphere map.
  for (int bit = 0; bit < 5; ++bit)
    if (kFragments[fragment].dependencies & (1u << bit))
      AddVertexFragment(list, kDependencyFragments[bit], nullptr, -1);
  if (list.count == VertexFragmentList::kCapacity)
  {
    // The fragment is dropped and the list marked, and LinkVertexFragments then refuses it rather
    // than build a shader with a piece missing.
    list.overflow = true;
    return;
  }
  list.uses[list.count++] = VertexFragmentUse{fragment, argument, parameter};
}

// Translates the key into an ordered fragment list: position, then colour, then texture
// coordinates.
void ChooseVertexFragments(FixedFunctionKeyD3D9 key, VertexFragmentList& list)
{
  using namespace FixedFunctionKey;
  const bool normalize = (key & kNormalize) != 0;
  const bool vertexColor = (key & kVertexColor) != 0;
  AddVertexFragment(list, kVFPositionTransform, nullptr, -1);
  if (key & kLighting)
  {
    // Has to come before anything that pulls in the camera-space normal, which would otherwise be
    // computed from the normal before it is normalized.
    if (normalize)
      AddVertexFragment(list, kVFNormalizeNormal, nullptr, -1);
    const bool specular = (key & kSpecular) != 0;
    // Sets the sums to their starting values, so it has to precede the light fragments that add to
    // them.
    AddVertexFragment(list, specular ? kVFLightingStartSpecular : kVFLightingStart, nullptr, -1);
    if (key & kDirectionalLights)
      AddVertexFragment(list, specular ? kVFDirectionalLightsSpecular : kVFDirectionalLights, nullptr, -1);
    if (key & kPointLights)
      AddVertexFragment(list, specular ? kVFPointLightsSpecular : kVFPointLights, nullptr, -1);
    if (key & kSpotLights)
      AddVertexFragment(list, specular ? kVFSpotLightsSpecular : kVFSpotLights, nullptr, -1);
    // The vertex colour replaces material constants only for colour material 1 (emission) or 2
    // (ambient and diffuse); with other values the lit output uses the constants alone.
    int output = kVFLitColorOutput;
    if (vertexColor && ColorMaterial(key) == 1)
      output = kVFLitColorEmission;
    else if (vertexColor && ColorMaterial(key) == 2)
      output = kVFLitColorAmbientDiffuse;
    AddVertexFragment(list, output, nullptr, -1);
    if (specular)
      AddVertexFragment(list, kVFSpecularOutput, nullptr, -1);
  }
  else
    AddVertexFragment(list, vertexColor ? kVFVertexColorOutput : kVFWhiteColorOutput, nullptr, -1);

  // With eight units the texture matrices fill c12 to c43, right up to the lighting constants at
  // c44.
  const int units = UnitCount(key) > 8 ? 8 : UnitCount(key);
  // Makes the coordinate sources first. Units with the same source share one fragment: if units 0
  // and 1 both use source 0, UV0 is written once and the second loop adds two outputs reading it.
  for (int unit = 0; unit < units; ++unit)
  {
    int source = TexCoordSource(key, unit);
    // The source tables have seven entries, so larger codes fall back to the first texture
    // coordinate. The loop below repeats this so that it names the value made here.
    if (source > 6)
      source = 0;
    // Sphere map, reflection vector and camera normal all derive from the normal. With lighting on
    // the normalize fragment is already listed, and this call adds nothing.
    if (normalize && (source == 2 || source == 5 || source == 6))
      AddVertexFragment(list, kVFNormalizeNormal, nullptr, -1);
    AddVertexFragment(list, kSourceFragments[source], nullptr, -1);
  }
  for (int unit = 0; unit < units; ++unit)
  {
    int source = TexCoordSource(key, unit);
    if (source > 6)
      source = 0;
    const int mode = MatrixMode(key, unit);
    // Mode 1 uses x, y and the translation; modes above 1 add the z term.
    const int output = mode == 0 ? kVFTexOutNoMatrix : mode == 1 ? kVFTexOutMatrix2D : kVFTexOutMatrix3D;
    AddVertexFragment(list, output, kSourceNames[source], unit);
  }
}

// Works in three passes: find the span of each value, assign registers, then expand the text. On
// failure it returns false with text empty, though flags may already hold bits. As an example, an
// unlit key without vertex colour and with one plain UV0 unit declares position as v0 and
// texcoord0 as v1, and ends with "mov r0, v1" and "mov oT0, r0".
bool LinkVertexFragments(const VertexFragmentList& list, std::string& text, uint32_t& flags)
{
  text.clear();
  text.reserve(1024);
  flags = 0;
  if (list.overflow)
    return false;

  int inputRegister[5] = {-1, -1, -1, -1, -1};
  int inputCount = 0;
  std::vector<LinkedValue> values;
  auto find = [&values](const std::string& name) -> LinkedValue* {
    for (LinkedValue& value : values)
      if (value.name == name)
        return &value;
    return nullptr;
  };
  for (int i = 0; i < list.count; ++i)
  {
    const VertexFragment& fragment = kFragments[list.uses[i].fragment];
    // Input registers are numbered in order of first use, so inputs the shader does not read take
    // no register.
    for (int bit = 0; bit < 5; ++bit)
      if ((fragment.inputs & (1u << bit)) && inputRegister[bit] < 0)
        inputRegister[bit] = inputCount++;
    for (const std::string& name : SplitNames(fragment.writes))
    {
      // A further write keeps the value and its register and extends its span, which is how
      // several light fragments build up one sum.
      if (LinkedValue* known = find(name))
        known->last = i;
      else
        values.push_back(LinkedValue{name, i, i});
    }
    for (std::string name : SplitNames(fragment.reads))
    {
      if (name == "$0")
      {
        if (list.uses[i].argument == nullptr)
          return false;
        name = list.uses[i].argument;
      }
      LinkedValue* known = find(name);
      if (known == nullptr)
        return false;   // nothing before this use writes it
      known->last = i;
    }
    flags |= fragment.flags;
  }

  // For each position in the list, a bit mask of the temporary registers reserved there.
  std::vector<uint32_t> used(size_t(list.count), 0u);
  for (LinkedValue& value : values)
  {
    // Takes the lowest register free over the whole span. Values with spans 0-2 and 2-5 meet at
    // position 2 and get different registers, while one with span 3-5 can reuse the register of
    // the first.
    for (int reg = 0; reg < kTemporaryCount && value.reg < 0; ++reg)
    {
      bool free = true;
      for (int i = value.first; i <= value.last && free; ++i)
        free = (used[size_t(i)] & (1u << reg)) == 0;
      if (free)
        value.reg = reg;
    }
    if (value.reg < 0)
      return false;
    for (int i = value.first; i <= value.last; ++i)
      used[size_t(i)] |= 1u << value.reg;
  }

  std::string out = "vs_2_0\n";
  // Goes by register number, so the declarations come out as v0, v1 and so on whatever the input
  // bits are.
  for (int reg = 0; reg < inputCount; ++reg)
    for (int bit = 0; bit < 5; ++bit)
      if (inputRegister[bit] == reg)
        out += std::string(kInputDeclarations[bit]) + " v" + std::to_string(reg) + "\n";

  for (int i = 0; i < list.count; ++i)
  {
    const VertexFragmentUse& use = list.uses[i];
    const VertexFragment& fragment = kFragments[use.fragment];
    int temporaries[kTemporaryCount];
    int found = 0;
    // Scratch registers are those no linked value holds at this position. A 2D matrix output whose
    // coordinate is in r0, with nothing else live, gets r1 as $TMP0.
    for (int reg = 0; reg < kTemporaryCount && found < fragment.temporaries; ++reg)
      if ((used[size_t(i)] & (1u << reg)) == 0)
        temporaries[found++] = reg;
    if (found < fragment.temporaries)
      return false;
    out += "\n";
    for (const char* at = fragment.text; *at != '\0';)
    {
      if (*at != '$')
      {
        out += *at++;
        continue;
      }
      bool replaced = false;
      for (int bit = 0; bit < 5 && !replaced; ++bit)
      {
        size_t length = strlen(kInputNames[bit]);
        // The check on the following character keeps an input name from matching the start of a
        // longer one.
        if (strncmp(at, kInputNames[bit], length) == 0 && !IsNameChar(at[length]))
        {
          out += "v" + std::to_string(inputRegister[bit]);
          at += length;
          replaced = true;
        }
      }
      if (replaced)
        continue;
      if (strncmp(at, "$O_", 3) == 0 || strncmp(at, "$I_0", 4) == 0)
      {
        std::string name;
        if (at[1] == 'O')
        {
          at += 3;
          while (IsNameChar(*at))
            name += *at++;
        }
        else
        {
          at += 4;
          name = use.argument != nullptr ? use.argument : "";
        }
        LinkedValue* value = find(name);
        if (value == nullptr)
          return false;
        out += "r" + std::to_string(value->reg);
        continue;
      }
      // Each unit has four consecutive registers from c12: for unit 2, $TMPARAM0 is c20 and
      // $TMPARAM3 is c23.
      if (strncmp(at, "$TMPARAM", 8) == 0 && at[8] >= '0' && at[8] <= '3' && fragment.textureMatrix && use.parameter >= 0)
      {
        int reg = 4 * use.parameter + 12 + (at[8] - '0');
        out += "c" + std::to_string(reg);
        at += 9;
        continue;
      }
      if (strncmp(at, "$TMP", 4) == 0 && at[4] >= '0' && at[4] <= '9')
      {
        int k = at[4] - '0';
        if (k >= fragment.temporaries)
          return false;
        out += "r" + std::to_string(temporaries[k]);
        at += 5;
        continue;
      }
      if (strncmp(at, "$PARAM", 6) == 0 && use.parameter >= 0)
      {
        out += std::to_string(use.parameter);
        at += 6;
        continue;
      }
      return false;   // a placeholder the fragment cannot fill
    }
  }
  // Assigned only once everything is expanded, so a failed link leaves no partial shader text
  // behind.
  text = std::move(out);
  return true;
}

// Returns the cached shader for the key, building it on first request; flags tells which constants
// the shader needs. The result may be null. A null result is stored too, including one caused by a
// null device, and later calls return it unchanged.
IDirect3DVertexShader9* GetFixedFunctionVertexShader(FixedFunctionKeyD3D9 key, IDirect3DDevice9* device, uint32_t& flags)
{
  auto found = Cache().find(key);
  if (found != Cache().end())
  {
    flags = found->second.flags;
    return found->second.shader;
  }
  VertexFragmentList list;
  ChooseVertexFragments(key, list);
  CacheEntry entry{nullptr, 0, std::string()};
  if (LinkVertexFragments(list, entry.text, entry.flags))
  {
    ID3DXBuffer* code = AssembleShaderText(entry.text.c_str());
    if (code != nullptr)
    {
      // Without a device the text is still linked, assembled and cached, so
      // GetFixedFunctionShaderText can return it.
      if (device != nullptr && !D3DSucceeded(device->CreateVertexShader(static_cast<const uint32_t*>(code->GetBufferPointer()), &entry.shader)))
        entry.shader = nullptr;
      // CreateVertexShader keeps its own copy of the code, so the buffer can go whether or not
      // creation succeeded.
      code->Release();
    }
  }
  flags = entry.flags;
  IDirect3DVertexShader9* shader = entry.shader;
  Cache().emplace(key, std::move(entry));
  return shader;
}

// Null if the key was not requested since the last release, and an empty string if linking failed.
// The pointer refers into the cache and is valid until ReleaseFixedFunctionShaders; adding other
// keys does not move it.
const std::string* GetFixedFunctionShaderText(FixedFunctionKeyD3D9 key)
{
  auto found = Cache().find(key);
  return found != Cache().end() ? &found->second.text : nullptr;
}

// Counts keys, including those whose shader is null.
size_t GetFixedFunctionShaderCacheSize() { return Cache().size(); }

// Drops the cache's references and forgets failures, so the next request for a key builds it
// afresh. Text pointers handed out earlier become invalid.
void ReleaseFixedFunctionShaders()
{
  for (auto& [key, entry] : Cache())
    if (entry.shader != nullptr)
      entry.shader->Release();
  Cache().clear();
}

namespace
{
// Keyed by the whole channel mask; a null entry records a failed creation.
std::map<uint32_t, IDirect3DVertexDeclaration9*>& Declarations()
{
  static std::map<uint32_t, IDirect3DVertexDeclaration9*> declarations;
  return declarations;
}
}

// Describes a single stream with the chosen channels packed without gaps, in the order position,
// normal, colour, first UV, second UV, tangent for bits 0 to 5. The vertex data has to be laid out
// the same way. Returns null if there is no device or creation fails.
IDirect3DVertexDeclaration9* GetVertexDeclaration(uint32_t channelMask)
{
  auto found = Declarations().find(channelMask);
  if (found != Declarations().end())
    return found->second;
  IDirect3DDevice9* device = GetD3DDevice();
  // Returns before anything is stored, so a call made without a device can succeed later.
  if (device == nullptr)
    return nullptr;
  struct Element
  {
    uint8_t type, usage, usageIndex, bytes;
  };
  // The numbers are Direct3D 9's own D3DDECLUSAGE values, and 17 is D3DDECLTYPE_UNUSED.
  enum : uint8_t { kUsagePosition = 0, kUsageNormal = 3, kUsageTexcoord = 5, kUsageTangent = 6, kUsageColor = 10, kTypeUnused = 17 };
  // The array index is the channel bit; bytes has to equal the size of the type, since the
  // following offsets are summed from it.
  const Element channels[6] = {{D3DDECLTYPE_FLOAT3, kUsagePosition, 0, 12}, {D3DDECLTYPE_FLOAT3, kUsageNormal, 0, 12},
                               {D3DDECLTYPE_D3DCOLOR, kUsageColor, 0, 4},   {D3DDECLTYPE_FLOAT2, kUsageTexcoord, 0, 8},
                               {D3DDECLTYPE_FLOAT2, kUsageTexcoord, 1, 8},  {D3DDECLTYPE_FLOAT4, kUsageTangent, 0, 16}};
  std::vector<D3DVERTEXELEMENT9> elements;
  uint16_t offset = 0;
  for (int channel = 0; channel < 6; ++channel)
  {
    if (!(channelMask & (1u << channel)))
      continue;
    const Element& element = channels[channel];
    elements.push_back({0, offset, element.type, 0, element.usage, element.usageIndex});
    // For mask 0x0B (position, normal, first UV) the offsets are 0, 12 and 24, and a vertex takes
    // 32 bytes.
    offset = uint16_t(offset + element.bytes);
  }
  // The end marker: CreateVertexDeclaration gets no element count and reads up to this entry.
  elements.push_back({kD3DDeclEndStream, 0, kTypeUnused, 0, 0, 0});
  IDirect3DVertexDeclaration9* declaration = nullptr;
  if (!D3DSucceeded(device->CreateVertexDeclaration(elements.data(), &declaration)))
    declaration = nullptr;
  Declarations()[channelMask] = declaration;
  return declaration;
}

// Releases the cached declarations and clears the map, so pointers returned earlier no longer have
// a reference behind them from here.
void ReleaseVertexDeclarations()
{
  for (auto& [mask, declaration] : Declarations())
    if (declaration != nullptr)
      declaration->Release();
  Declarations().clear();
}
