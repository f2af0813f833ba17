/*
 * Shadows the GL vertex array state in process-wide variables so that draws skip redundant calls.
 * A draw binds its array buffer, clears the wanted set, adds arrays with SetClientArrayGL and
 * finally calls ApplyClientArraysGL, which enables and disables to match. The epoch moves when
 * tracked array state changes, so a caller can tell whether its last set-up still stands. The
 * shadow holds only while GL is changed through these functions; ResetClientArrayStateGL discards
 * what is known of enables and pointers, and UnbindBufferObjectsGL re-establishes the bindings.
 */
#include "Runtime/GfxDevice/opengl/ClientArraysGL.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// The value 255 means unknown: it equals neither 0 nor 1, so the first apply issues a real call
// for each supported target.
ClientArrayStateGL s_ClientArrays = [] {
  ClientArrayStateGL state;
  std::memset(state.enabled, 255, sizeof(state.enabled));
  return state;
}();

// Indexed by channel, in step with kChannelTypes: entry 2 is four unsigned bytes, the rest are
// floats.
const int kChannelComponents[kShaderChannelCount] = {3, 3, 4, 2, 2, 4};
const GLenum kChannelTypes[kShaderChannelCount] = {GL_FLOAT, GL_FLOAT, GL_UNSIGNED_BYTE, GL_FLOAT, GL_FLOAT, GL_FLOAT};

void SelectClientUnit(int set)
{
  // With a single coordinate set there is no other unit to select.
  if (gGraphicsCaps.maxTexCoords > 1)
    gGL.glClientActiveTextureARB(GL_TEXTURE0 + set);
}

// What each target's pointer was last set to (its buffer, format and address): a draw
// of the same layout from the same buffer sets none again (the driver revalidates its
// arrays on every pointer call, even an unchanged one).
struct ClientPointerGL
{
  GLuint buffer;
  int components;
  GLenum type;
  int stride;
  const void* pointer;
  bool set;
};
ClientPointerGL s_Pointers[kClientTargetCount] = {};
// The wanted set the enabled arrays were last brought to (none after a reset).
uint32_t s_AppliedWanted = 0;
// While false, ApplyClientArraysGL runs even if the wanted mask equals the last one.
bool s_AppliedValid = false;
// Moved by every change to the arrays' GL state (see GetClientArrayEpochGL).
uint32_t s_Epoch = 0;

int TexCoordSetCount() { return std::min(gGraphicsCaps.maxTexCoords, 8); }
int AttribCount() { return gGraphicsCaps.hasVertexPrograms ? std::min(gGraphicsCaps.gl.vertexProgramMaxAttribs, 16) : 0; }
}

// Filling the bytes with -1 marks each target as having no channel, and lets callers compare whole
// source arrays with memcmp.
ChannelTargetsGL::ChannelTargetsGL() { std::memset(source, -1, sizeof(source)); }

void ChannelTargetsGL::Bind(int channel, int target)
{
  // Target 0 is refused along with those out of range, so bit 0 of the mask stays clear. Binding a
  // target twice keeps the later channel.
  if (target <= 0 || target >= kClientTargetCount)
    return;
  source[target] = int8_t(channel);
  mask |= 1u << target;
}

ChannelTargetsGL ResolveChannelTargetsGL(const ChannelAssignments& channels, const ChannelTargetsGL* program)
{
  ChannelTargetsGL targets;
  const uint32_t used = channels.channelMask;
  if (used & (1u << kShaderChannelVertex))
    targets.Bind(kShaderChannelVertex, kClientTargetVertex);
  if (used & (1u << kShaderChannelNormal))
    targets.Bind(kShaderChannelNormal, kClientTargetNormal);
  if (used & (1u << kShaderChannelColor))
    targets.Bind(kShaderChannelColor, kClientTargetColor);
  // A set fed by either uv set or by the tangents (a pass may bind those to any set);
  // colours are bytes, which texture coordinate arrays cannot take.
  bool named = false;
  for (int unit = 0; unit < 8; ++unit)
  {
    const int source = channels.texCoordSources[unit];
    if (source >= 0 && source < kShaderChannelCount && source != kShaderChannelColor)
    {
      targets.Bind(source, kClientTargetTexCoord0 + unit);
      named = true;
    }
  }
  // Only when no unit named a usable source do the two uv channels go to sets 0 and 1; a single
  // named unit turns this default off for both.
  if (!named)
  {
    if (used & (1u << kShaderChannelTexCoord0))
      targets.Bind(kShaderChannelTexCoord0, kClientTargetTexCoord0);
    if (used & (1u << kShaderChannelTexCoord1))
      targets.Bind(kShaderChannelTexCoord1, kClientTargetTexCoord0 + 1);
  }
  for (int attribute = 0; attribute < kClientTargetCount - kClientTargetAttrib0; ++attribute)
  {
    const int source = channels.attributeSources[attribute];
    if (source >= 0 && source < kShaderChannelCount)
      targets.Bind(source, kClientTargetAttrib0 + attribute);
  }
  // A GLSL program's own attributes go where it linked them.
  if (program != nullptr)
    for (uint32_t mask = program->mask; mask != 0; mask &= mask - 1)
    {
      // Takes the lowest set bit each time round: a mask of binary 1010 yields targets 1 and 3.
      // Coming last, the program's channel replaces one bound above to the same target.
      const int target = __builtin_ctz(mask);
      targets.Bind(program->source[target], target);
    }
  return targets;
}

ClientArrayStateGL& GetClientArrayStateGL() { return s_ClientArrays; }

uint32_t GetClientArrayEpochGL() { return s_Epoch; }

void UnbindBufferObjectsGL()
{
  if (!gGraphicsCaps.gl.hasVBO)
    return;
  // Sent whatever the recorded names say, so this works even when they no longer match GL.
  // BindNoBufferObjectsGL relies on them and may send nothing.
  gGL.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  gGL.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  s_ClientArrays.arrayBuffer = 0;
  s_ClientArrays.elementBuffer = 0;
  ++s_Epoch;
}

void BindNoBufferObjectsGL()
{
  if (!gGraphicsCaps.gl.hasVBO)
    return;
  BindArrayBufferGL(0);
  BindElementBufferGL(0);
}

void ResetClientArrayStateGL()
{
  // Returns enables and pointers to unknown, so the next set-up is sent in full. The recorded
  // buffer bindings are left alone.
  std::memset(s_ClientArrays.enabled, 255, sizeof(s_ClientArrays.enabled));
  s_AppliedValid = false;
  for (ClientPointerGL& p : s_Pointers)
    p.set = false;
  ++s_Epoch;
}
// Touches no GL state: arrays missing from the new set stay enabled until ApplyClientArraysGL.
void ClearWantedClientArraysGL() { s_ClientArrays.wanted = 0; }

void SetClientArrayGL(int channel, int target, const void* pointer, int stride)
{
  // An offset of 0 into a bound buffer is also null and is ignored here, so buffer data must not
  // start at byte 0.
  if (pointer == nullptr || channel < 0 || channel >= kShaderChannelCount)
    return;
  SetupClientArrayPointerGL(target, kChannelComponents[channel], kChannelTypes[channel], stride, pointer);
  s_ClientArrays.wanted |= 1u << target;
}

// Sends a pointer to GL only if it differs from the last one for that target. Generic attributes
// are passed as normalized, so a colour byte of 255 reaches the program as 1.0.
void SetupClientArrayPointerGL(int target, int components, GLenum type, int stride, const void* pointer)
{
  if (target > 0 && target < kClientTargetCount && target != kClientTargetTexCoordUnspecified)
  {
    ClientPointerGL& last = s_Pointers[target];
    // Part of the comparison because GL ties a pointer to the bound array buffer: offset 32 in
    // another buffer is different data.
    const GLuint buffer = s_ClientArrays.arrayBuffer;
    if (last.set && last.buffer == buffer && last.components == components && last.type == type && last.stride == stride &&
        last.pointer == pointer)
      return;
    last = ClientPointerGL{buffer, components, type, stride, pointer, true};
  }
  ++s_Epoch;
  if (target == kClientTargetVertex)
    gGL.glVertexPointer(components, type, stride, pointer);
  else if (target == kClientTargetColor)
    gGL.glColorPointer(components, type, stride, pointer);
  else if (target == kClientTargetNormal)
    gGL.glNormalPointer(type, stride, pointer);
  else if (target == kClientTargetTexCoordUnspecified)
    ConsolePrintf("Warning: unspecified texcoord bound\n");
  else if (target >= kClientTargetTexCoord0 && target < kClientTargetAttrib0)
  {
    SelectClientUnit(target - kClientTargetTexCoord0);
    gGL.glTexCoordPointer(components, type, stride, pointer);
  }
  else if (target >= kClientTargetAttrib0 && target < kClientTargetCount && gGraphicsCaps.hasVertexPrograms)
    gGL.glVertexAttribPointerARB(GLuint(target - kClientTargetAttrib0), components, type, GL_TRUE, stride, pointer);
}

void ApplyClientArraysGL()
{
  ClientArrayStateGL& s = s_ClientArrays;
  const uint32_t wanted = s.wanted;
  // Pointers may still have changed; they were already sent by SetupClientArrayPointerGL, and only
  // the enables are settled here.
  if (s_AppliedValid && wanted == s_AppliedWanted)
    return;
  s_AppliedWanted = wanted;
  s_AppliedValid = true;
  ++s_Epoch;
  // Indexed by target, whose numbers start at 1, so entry 0 is a filler.
  const GLenum fixedArrays[4] = {0, GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY};
  const int sets = TexCoordSetCount();
  const int attribs = AttribCount();
  for (int pass = 0; pass < 2; ++pass)
  {
    // First everything unwanted goes off, then the wanted ones come on.
    const uint8_t want = uint8_t(pass);
    // Selects targets that belong to this pass and are not yet in its state. An unwanted target is
    // disabled in pass 0 if its entry is 1 or 255, and skipped if it is 0.
    auto differs = [&](int target) {
      const bool on = (wanted >> target) & 1u;
      return uint8_t(on) == want && s.enabled[target] != want;
    };
    for (int target = kClientTargetVertex; target <= kClientTargetNormal; ++target)
      if (differs(target))
      {
        if (want)
          gGL.glEnableClientState(fixedArrays[target]);
        else
          gGL.glDisableClientState(fixedArrays[target]);
        s.enabled[target] = want;
      }
    for (int set = 0; set < sets; ++set)
    {
      const int target = kClientTargetTexCoord0 + set;
      if (!differs(target))
        continue;
      // GL_TEXTURE_COORD_ARRAY applies to the selected client unit, so the unit must be chosen
      // before the switch.
      SelectClientUnit(set);
      if (want)
        gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      else
        gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      s.enabled[target] = want;
    }
    for (int attrib = 0; attrib < attribs; ++attrib)
    {
      const int target = kClientTargetAttrib0 + attrib;
      if (!differs(target))
        continue;
      if (want)
        gGL.glEnableVertexAttribArrayARB(GLuint(attrib));
      else
        gGL.glDisableVertexAttribArrayARB(GLuint(attrib));
      s.enabled[target] = want;
    }
  }
}

void BindArrayBufferGL(GLuint buffer)
{
  if (s_ClientArrays.arrayBuffer == buffer)
    return;
  gGL.glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
  s_ClientArrays.arrayBuffer = buffer;
  // Moves the epoch, as pointers set from now on would refer to another buffer.
  ++s_Epoch;
}

// Leaves the epoch alone: vertex pointers do not depend on the element buffer, so changing index
// buffers does not force the arrays to be set up again.
void BindElementBufferGL(GLuint buffer)
{
  if (s_ClientArrays.elementBuffer == buffer)
    return;
  gGL.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, buffer);
  s_ClientArrays.elementBuffer = buffer;
}

// For use around a buffer's deletion. A new buffer may receive the same name, and a stale pointer
// record would then match it and suppress a call GL needs.
void ForgetBufferObjectGL(GLuint buffer)
{
  // Deleting a buffer resets the arrays that point into it to no buffer.
  for (ClientPointerGL& p : s_Pointers)
    if (p.buffer == buffer)
      p.set = false;
  // GL itself reverts a binding to 0 when the bound buffer is deleted; the record follows.
  if (s_ClientArrays.arrayBuffer == buffer)
    s_ClientArrays.arrayBuffer = 0;
  if (s_ClientArrays.elementBuffer == buffer)
    s_ClientArrays.elementBuffer = 0;
  ++s_Epoch;
}
