/*
 * Swaps the entries of the gGL table for static stubs that write down the calls, and later plays
 * the list back through a table of matching functions. A stub turns its arguments into 64-bit
 * words, lets Before update the recorder's picture of bindings and arrays, stores the call through
 * Push, then calls the driver's function kept in g_Real. ReplayFrames picks a function by the
 * stored index, which turns the words back into typed arguments. The recorder's constructor fills
 * g_Real, which outlives it, so a recorder must have existed before a replay. EndFrame marks the
 * boundaries ReplayFrames needs.
 */
#pragma once
// A recording of the calls the OpenGL back end makes through its entry-point table, and
// a plain loop that replays them with direct calls through the same functions. While a
// GLTraceRecorder lives every call goes on to the driver as before and is kept with its
// arguments; what a pointer argument points at is copied: the fixed-size values, the
// uniform arrays, the upload rectangles, the names of deleted objects. Two kinds of data
// the driver reads later than the call are copied when it reads them: client-memory
// vertex arrays at each draw (their pointer calls are kept then, with the copied
// bytes), and a mapped buffer's contents at its unmap (replayed as map, copy, unmap).
// Output pointers get a scratch block on replay. Calls whose pointed-at data has no
// rule are counted as unsupported and the trace is not to be replayed.
#include <EGL/egl.h>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>
#include "Runtime/GfxDevice/opengl/GLEntryPoints.h"

namespace gltrace
{
enum GLEntryIndex
{
// Indices follow the order of the entry-point list, which g_Real, the name lookup and the replay
// table share.
#define GL_TRACE_INDEX(name) k_##name,
  GL_ALL_ENTRY_POINTS(GL_TRACE_INDEX)
#undef GL_TRACE_INDEX
  kEntryCount,
  kBufferWrite = kEntryCount   // map, copy the payload, unmap (args: target, bytes)
};

constexpr uint32_t kNoPayload = 0xffffffffu;

struct Call
{
  uint16_t index;
  uint8_t payloadArg;
  // An offset, not a pointer, because the payload vector moves its storage as it grows. kNoPayload
  // marks a call without copied bytes, as 0 is a valid offset.
  uint32_t payloadOffset;
  uint64_t args[10];
};

struct Trace
{
  std::vector<Call> calls;
  std::vector<uint8_t> payload;
  std::vector<size_t> frameEnds;   // calls.size() at the end of each frame
  std::map<std::string, long> unsupported;
  long clientArraySnapshots = 0;
  long bufferWrites = 0;
};

inline void* g_Real[kEntryCount];
inline Trace* g_Trace = nullptr;

// Signed integers are sign-extended, so a GLint of -1 fills all 64 bits and FromBits cuts it back
// to -1. Floats keep their bit pattern, not their numeric value: 1.0f is stored as 0x3f800000.
template<typename T>
uint64_t ToBits(T value)
{
  if constexpr (std::is_pointer_v<T>)
    return uint64_t(reinterpret_cast<uintptr_t>(value));
  else if constexpr (std::is_same_v<T, float>)
  {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
  }
  else if constexpr (std::is_same_v<T, double>)
  {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return bits;
  }
  else
    return uint64_t(int64_t(value));
}

inline uint32_t TypeBytes(uint64_t type)
{
  switch (type)
  {
    case GL_BYTE: case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT: case GL_UNSIGNED_SHORT: return 2;
    case GL_DOUBLE: return 8;
    default: return 4;
  }
}

// Packed types hold a whole pixel and ignore the format, so GL_RGB with GL_UNSIGNED_SHORT_5_6_5 is
// 2 bytes. Otherwise it is components times component size: GL_RGB with GL_UNSIGNED_BYTE is 3,
// GL_RG with GL_FLOAT is 8.
inline uint32_t PixelBytes(uint64_t format, uint64_t type)
{
  switch (type)
  {
    case GL_UNSIGNED_SHORT_5_6_5: case GL_UNSIGNED_SHORT_4_4_4_4: case GL_UNSIGNED_SHORT_5_5_5_1:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV: case GL_UNSIGNED_SHORT_1_5_5_5_REV: case GL_UNSIGNED_SHORT_5_6_5_REV: return 2;
    case GL_UNSIGNED_INT_8_8_8_8: case GL_UNSIGNED_INT_8_8_8_8_REV: case GL_UNSIGNED_INT_2_10_10_10_REV: return 4;
    default: break;
  }
  uint32_t components = 4;
  switch (format)
  {
    case GL_RGB: case GL_BGR: components = 3; break;
    case GL_LUMINANCE_ALPHA: case GL_RG: components = 2; break;
    case GL_ALPHA: case GL_LUMINANCE: case GL_RED: case GL_DEPTH_COMPONENT: case GL_INTENSITY: components = 1; break;
    default: break;
  }
  return components * TypeBytes(type);
}

// Bytes a fixed-size or counted pointer argument points at; -1: no rule for it.
inline long PayloadBytes(int index, const uint64_t* a, int& arg)
{
  // The parameter name decides how many 4-byte values are copied: three for a spot direction, one
  // for the listed scalars, four for the rest.
  auto lightValues = [](uint64_t pname) -> long {
    switch (pname)
    {
      case GL_SPOT_DIRECTION: return 12;
      case GL_SPOT_EXPONENT: case GL_SPOT_CUTOFF: case GL_CONSTANT_ATTENUATION: case GL_LINEAR_ATTENUATION:
      case GL_QUADRATIC_ATTENUATION: case GL_SHININESS: case GL_LIGHT_MODEL_LOCAL_VIEWER: case GL_LIGHT_MODEL_TWO_SIDE:
      case GL_FOG_DENSITY: case GL_FOG_START: case GL_FOG_END: case GL_FOG_MODE: return 4;
      default: return 16;
    }
  };
  // arg receives the position of the pointer argument. A result of 0 keeps the call without copied
  // bytes, so a null data pointer or a buffer offset is replayed as the same number.
  switch (index)
  {
    case k_glLoadMatrixf: case k_glMultMatrixf: arg = 0; return 64;
    case k_glColor4fv: case k_glMultiTexCoord4fvARB: arg = index == k_glColor4fv ? 0 : 1; return 16;
    case k_glMultiTexCoord3fvARB: arg = 1; return 12;
    case k_glLightfv: case k_glMaterialfv: case k_glTexGenfv: case k_glTexEnvfv: arg = 2; return lightValues(a[1]);
    case k_glLightModelfv: case k_glFogfv: arg = 1; return lightValues(a[0]);
    case k_glProgramLocalParameter4fvARB: case k_glProgramEnvParameter4fvARB: arg = 2; return 16;
    // Count times element size: four values in glUniform3fvARB take 48 bytes. The matrix call has
    // its pointer one place later, behind the transpose flag.
    case k_glUniform1fvARB: arg = 2; return long(a[1]) * 4;
    case k_glUniform2fvARB: arg = 2; return long(a[1]) * 8;
    case k_glUniform3fvARB: arg = 2; return long(a[1]) * 12;
    case k_glUniform4fvARB: arg = 2; return long(a[1]) * 16;
    case k_glUniform1ivARB: arg = 2; return long(a[1]) * 4;
    case k_glUniform2ivARB: arg = 2; return long(a[1]) * 8;
    case k_glUniformMatrix4fvARB: arg = 3; return long(a[1]) * 64;
    case k_glBufferDataARB: arg = 2; return a[2] != 0 ? long(a[1]) : 0;
    case k_glBufferSubDataARB: arg = 3; return long(a[2]);
    case k_glDeleteTextures: case k_glDeleteBuffersARB: case k_glDeleteQueriesARB: case k_glDeleteFramebuffersEXT:
    case k_glDeleteRenderbuffersEXT: case k_glDeleteProgramsARB: case k_glDrawBuffersARB: arg = 1; return long(a[0]) * 4;
    case k_glTexImage2D: arg = 8; return a[8] != 0 ? long(a[3]) * long(a[4]) * PixelBytes(a[6], a[7]) : 0;
    case k_glTexSubImage2D: arg = 8; return a[8] != 0 ? long(a[4]) * long(a[5]) * PixelBytes(a[6], a[7]) : 0;
    case k_glCompressedTexImage2DARB: arg = 7; return long(a[6]);
    case k_glCompressedTexSubImage2DARB: arg = 8; return long(a[7]);
    case k_glProgramStringARB: arg = 3; return long(a[2]);
    case k_glGetUniformLocationARB: case k_glGetAttribLocationARB: arg = 1;
      return long(std::strlen(reinterpret_cast<const char*>(uintptr_t(a[1])))) + 1;
    case k_glBindAttribLocationARB: arg = 2; return long(std::strlen(reinterpret_cast<const char*>(uintptr_t(a[2])))) + 1;
    // Kept only while a buffer is bound (client memory is copied at the draws): an offset.
    case k_glVertexPointer: case k_glNormalPointer: case k_glColorPointer: case k_glTexCoordPointer:
    case k_glVertexAttribPointerARB: return 0;
    default: return -1;
  }
}

// The client-array state the recorder follows: which arrays are on, where each
// pointer call left them, which buffers are bound.
struct ArraySlot
{
  bool enabled = false;
  bool client = false;
  int index = 0;   // the pointer call's entry
  int argCount = 0;
  uint64_t args[6] = {};
  uint32_t elementBytes = 0;
  uint32_t stride = 0;
};

// One recorder at a time: the stubs are static and find it through s_Self and the trace through
// g_Trace. The trace must outlive it.
class GLTraceRecorder
{
public:
  explicit GLTraceRecorder(Trace& trace)
  {
    g_Trace = &trace;
    s_Self = this;
    // Fetched from EGL, outside gGL, so the recorder's own queries do not land in the trace.
    m_GetBufferParameteriv =
      reinterpret_cast<void (*)(GLenum, GLenum, GLint*)>(eglGetProcAddress("glGetBufferParameteriv"));
    m_GetBufferSubData = reinterpret_cast<void (*)(GLenum, GLintptr, GLsizeiptr, void*)>(eglGetProcAddress("glGetBufferSubData"));
    m_GetIntegerv = gGL.glGetIntegerv;
    // Runs before the stubs go in, since it queries through gGL.
    ReadCurrentState();
// A null entry is stored as null and left null, so a caller testing for a missing function still
// sees it missing.
#define GL_TRACE_INSTALL(name)                               \
  g_Real[k_##name] = reinterpret_cast<void*>(gGL.name);      \
  if (gGL.name != nullptr)                                   \
    gGL.name = &Recorder<k_##name, decltype(gGL.name)>::Call;
    GL_ALL_ENTRY_POINTS(GL_TRACE_INSTALL)
#undef GL_TRACE_INSTALL
  }
  ~GLTraceRecorder()
  {
// The table is put back before the pointers are cleared, because the stubs dereference both.
#define GL_TRACE_RESTORE(name) gGL.name = reinterpret_cast<decltype(gGL.name)>(g_Real[k_##name]);
    GL_ALL_ENTRY_POINTS(GL_TRACE_RESTORE)
#undef GL_TRACE_RESTORE
    g_Trace = nullptr;
    s_Self = nullptr;
  }
  GLTraceRecorder(const GLTraceRecorder&) = delete;
  GLTraceRecorder& operator=(const GLTraceRecorder&) = delete;

  void EndFrame() { g_Trace->frameEnds.push_back(g_Trace->calls.size()); }

private:
  // Slots 0 to 2 are the fixed arrays, 3 to 10 the eight texture units, 11 to 26 the sixteen
  // generic attributes.
  enum { kVertex = 0, kNormal = 1, kColor = 2, kTexCoord = 3, kAttrib = 11, kSlots = 27 };

  void ReadCurrentState()
  {
    GLint value = 0;
    m_GetIntegerv(GL_ARRAY_BUFFER_BINDING, &value);
    m_ArrayBuffer = value;
    m_GetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &value);
    m_ElementBuffer = value;
    m_GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &value);
    m_ClientUnit = value - GL_TEXTURE0;
    // Arrays already on with client pointers from before the recording cannot be copied.
    const GLenum arrays[3] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY};
    GLboolean on = 0;
    for (int i = 0; i < 3; ++i)
    {
      gGL.glGetBooleanv(arrays[i], &on);
      m_Slots[i].enabled = on != 0;
    }
  }

  // Texture coordinates belong to the client unit active at the moment; with unit 2 active the
  // slot is 5. -1 stands for an array that is not followed.
  int SlotOfArray(uint64_t array) const
  {
    switch (array)
    {
      case GL_VERTEX_ARRAY: return kVertex;
      case GL_NORMAL_ARRAY: return kNormal;
      case GL_COLOR_ARRAY: return kColor;
      case GL_TEXTURE_COORD_ARRAY: return kTexCoord + std::clamp(m_ClientUnit, 0, 7);
      default: return -1;
    }
  }

  void SetPointer(int slot, int index, int argCount, const uint64_t* a, uint64_t size, uint64_t type, uint64_t stride)
  {
    ArraySlot& s = m_Slots[slot];
    s.index = index;
    s.argCount = argCount;
    std::copy(a, a + argCount, s.args);
    // Decided by the binding at the time of the pointer call, not at the draw: with an array
    // buffer bound the pointer is an offset into it. The pointer is the last argument in all five
    // pointer calls.
    s.client = m_ArrayBuffer == 0 && a[argCount - 1] != 0;
    const uint32_t components = size == GL_BGRA ? 4 : uint32_t(size);
    s.elementBytes = components * TypeBytes(type);
    s.stride = stride != 0 ? uint32_t(stride) : s.elementBytes;
  }

  // Before a draw: each client array that is on, copied for the vertices the draw reads.
  void SnapshotClientArrays(uint64_t vertexCount)
  {
    // Writes to the trace alone; the driver already has its pointers and gets no extra calls here.
    bool rebind = false;
    bool unitMoved = false;
    for (ArraySlot& s : m_Slots)
    {
      if (!s.enabled || !s.client || vertexCount == 0)
        continue;
      // With a buffer bound, the replayed pointer would be taken as an offset, so binding 0 is
      // recorded once, ahead of the first copied array.
      if (m_ArrayBuffer != 0 && !rebind)
      {
        rebind = true;
        const uint64_t args[2] = {GL_ARRAY_BUFFER, 0};
        Push(k_glBindBufferARB, args, 2, -1, nullptr, 0);
      }
      if (s.index == k_glTexCoordPointer)
      {
        // glTexCoordPointer acts on the active client unit, so that unit is selected first. It
        // comes from the slot's place in m_Slots: slot 5 is unit 2.
        const uint64_t unit[1] = {uint64_t(GL_TEXTURE0 + int(&s - m_Slots) - kTexCoord)};
        Push(k_glClientActiveTextureARB, unit, 1, -1, nullptr, 0);
        unitMoved = true;
      }
      // The last vertex counts its own bytes and not a full stride, so the copy stops where the
      // array may end: 100 vertices of 12 bytes at stride 32 take 3180 bytes.
      const size_t bytes = size_t(s.stride) * (vertexCount - 1) + s.elementBytes;
      Push(s.index, s.args, s.argCount, s.argCount - 1, reinterpret_cast<const void*>(uintptr_t(s.args[s.argCount - 1])), bytes);
      ++g_Trace->clientArraySnapshots;
    }
    // The recorded unit and binding go back to what the calls after the draw expect.
    if (unitMoved)
    {
      const uint64_t unit[1] = {uint64_t(GL_TEXTURE0 + m_ClientUnit)};
      Push(k_glClientActiveTextureARB, unit, 1, -1, nullptr, 0);
    }
    if (rebind)
    {
      const uint64_t args[2] = {GL_ARRAY_BUFFER, m_ArrayBuffer};
      Push(k_glBindBufferARB, args, 2, -1, nullptr, 0);
    }
  }

  bool AnyClientArray() const
  {
    for (const ArraySlot& s : m_Slots)
      if (s.enabled && s.client)
        return true;
    return false;
  }

  // Number of vertices an indexed draw can reach: indices 0, 2, 5 give 6, and a count of 0 gives
  // 0, which makes the snapshot skip every array. With an element buffer bound, indices is an
  // offset and the values are read back from the driver.
  uint64_t MaxIndexPlusOne(uint64_t count, uint64_t type, const void* indices)
  {
    std::vector<uint8_t> copy;
    const uint8_t* bytes = static_cast<const uint8_t*>(indices);
    const size_t size = size_t(count) * TypeBytes(type);
    if (m_ElementBuffer != 0)
    {
      copy.resize(size);
      m_GetBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(reinterpret_cast<uintptr_t>(indices)), GLsizeiptr(size), copy.data());
      bytes = copy.data();
    }
    uint64_t most = 0;
    for (uint64_t i = 0; i < count; ++i)
    {
      uint64_t v = type == GL_UNSIGNED_BYTE ? bytes[i]
                   : type == GL_UNSIGNED_SHORT ? reinterpret_cast<const uint16_t*>(bytes)[i]
                                               : reinterpret_cast<const uint32_t*>(bytes)[i];
      most = std::max(most, v + 1);
    }
    return most;
  }

  void Push(int index, const uint64_t* args, int argCount, int payloadArg, const void* data, size_t bytes)
  {
    Call call{};
    call.index = uint16_t(index);
    call.payloadArg = uint8_t(payloadArg < 0 ? 0xff : payloadArg);
    call.payloadOffset = kNoPayload;
    std::copy(args, args + argCount, call.args);
    if (payloadArg >= 0 && data != nullptr)
    {
      std::vector<uint8_t>& payload = g_Trace->payload;
      // Blocks start at multiples of 16 from the payload's beginning: with 20 bytes in use the
      // next goes to 32.
      const size_t at = (payload.size() + 15) & ~size_t(15);
      payload.resize(at + bytes);
      std::memcpy(payload.data() + at, data, bytes);
      call.payloadOffset = uint32_t(at);
    }
    g_Trace->calls.push_back(call);
  }

  // Before the call reaches the driver; false: the call is not kept as it is.
  bool Before(int index, const uint64_t* a, int argCount)
  {
    switch (index)
    {
      case k_glBindBufferARB:
        if (a[0] == GL_ARRAY_BUFFER)
          m_ArrayBuffer = a[1];
        else if (a[0] == GL_ELEMENT_ARRAY_BUFFER)
          m_ElementBuffer = a[1];
        return true;
      case k_glClientActiveTextureARB:
        m_ClientUnit = int(a[0]) - GL_TEXTURE0;
        return true;
      case k_glEnableClientState: case k_glDisableClientState:
        if (int slot = SlotOfArray(a[0]); slot >= 0)
          m_Slots[slot].enabled = index == k_glEnableClientState;
        return true;
      case k_glEnableVertexAttribArrayARB: case k_glDisableVertexAttribArrayARB:
        if (a[0] < 16)
          m_Slots[kAttrib + a[0]].enabled = index == k_glEnableVertexAttribArrayARB;
        return true;
      // A client pointer is held back here, since its data may still change until the draw;
      // SnapshotClientArrays records it then with its bytes.
      case k_glVertexPointer: SetPointer(kVertex, index, argCount, a, a[0], a[1], a[2]); return !m_Slots[kVertex].client;
      case k_glNormalPointer: SetPointer(kNormal, index, argCount, a, 3, a[0], a[1]); return !m_Slots[kNormal].client;
      case k_glColorPointer: SetPointer(kColor, index, argCount, a, a[0], a[1], a[2]); return !m_Slots[kColor].client;
      case k_glTexCoordPointer:
      {
        const int slot = kTexCoord + std::clamp(m_ClientUnit, 0, 7);
        SetPointer(slot, index, argCount, a, a[0], a[1], a[2]);
        return !m_Slots[slot].client;
      }
      case k_glVertexAttribPointerARB:
        if (a[0] >= 16)
          return true;
        SetPointer(kAttrib + int(a[0]), index, argCount, a, a[1], a[2], a[4]);
        return !m_Slots[kAttrib + a[0]].client;
      case k_glDrawArrays:
        // First plus count: drawing 20 vertices from 10 copies 30, because the pointer still
        // refers to vertex 0.
        if (AnyClientArray())
          SnapshotClientArrays(a[1] + a[2]);
        return true;
      case k_glDrawElements:
      {
        const void* indices = reinterpret_cast<const void*>(uintptr_t(a[3]));
        if (AnyClientArray())
          SnapshotClientArrays(MaxIndexPlusOne(a[1], a[2], indices));
        // The draw records itself, after the snapshots it depends on. Client indices are copied,
        // while with an element buffer the argument is an offset and stays a plain number.
        // Returning false prevents a second entry.
        if (m_ElementBuffer == 0)
          Push(index, a, argCount, 3, indices, size_t(a[1]) * TypeBytes(a[2]));
        else
          Push(index, a, argCount, -1, nullptr, 0);
        return false;
      }
      // The address would mean nothing on replay. The stub notes it in m_Mapped, and the unmap
      // records the write as a whole.
      case k_glMapBufferARB:
        return false;
      case k_glUnmapBufferARB:
      {
        // Size and contents are taken while the buffer is still mapped, as the driver's unmap
        // follows after Before returns. The whole buffer is copied, whatever part was written.
        GLint size = 0;
        m_GetBufferParameteriv(GLenum(a[0]), GL_BUFFER_SIZE, &size);
        void* mapped = m_Mapped[a[0]];
        if (mapped != nullptr)
        {
          const uint64_t args[2] = {a[0], uint64_t(size)};
          Push(kBufferWrite, args, 2, 0, mapped, size_t(size));
          ++g_Trace->bufferWrites;
        }
        m_Mapped[a[0]] = nullptr;
        return false;
      }
      case k_glShaderSourceARB: case k_glTexImage3D: case k_glFenceSync: case k_glClientWaitSync: case k_glDeleteSync:
        ++g_Trace->unsupported[kGLEntryPointNames[index]];
        return true;
      default:
        return true;
    }
  }

  template<int Index, typename F>
  struct Recorder;
  template<int Index, typename R, typename... A>
  struct Recorder<Index, R (*)(A...)>
  {
    // Every path ends in the driver's function, whether or not the call was kept. Recording comes
    // first, so pointed-at data is copied before the driver runs.
    static R Call(A... values)
    {
      constexpr int n = int(sizeof...(A));
      uint64_t a[n > 0 ? n : 1] = {ToBits(values)...};
      if (s_Self->Before(Index, a, n))
      {
        int arg = -1;
        long bytes = -1;
        // A pointer to const is input and needs a rule in PayloadBytes; other pointers are treated
        // as outputs, for which replay supplies Scratch.
        constexpr bool hasConstPointer = (... || (std::is_pointer_v<A> && std::is_const_v<std::remove_pointer_t<A>>));
        if constexpr (hasConstPointer)
        {
          bytes = PayloadBytes(Index, a, arg);
          if (bytes < 0)
            ++g_Trace->unsupported[kGLEntryPointNames[Index]];
        }
        s_Self->Push(Index, a, n, bytes > 0 ? arg : -1, bytes > 0 ? reinterpret_cast<const void*>(uintptr_t(a[arg])) : nullptr,
                     size_t(bytes > 0 ? bytes : 0));
      }
      auto real = reinterpret_cast<R (*)(A...)>(g_Real[Index]);
      // The mapped address exists only after the driver call, so it is noted here and not in
      // Before.
      if constexpr (Index == k_glMapBufferARB)
      {
        R mapped = real(values...);
        s_Self->m_Mapped[a[0]] = mapped;
        return mapped;
      }
      else
        return real(values...);
    }
  };

  static inline GLTraceRecorder* s_Self = nullptr;
  ArraySlot m_Slots[kSlots];
  uint64_t m_ArrayBuffer = 0;
  uint64_t m_ElementBuffer = 0;
  int m_ClientUnit = 0;
  std::map<uint64_t, void*> m_Mapped;
  void (*m_GetBufferParameteriv)(GLenum, GLenum, GLint*) = nullptr;
  void (*m_GetBufferSubData)(GLenum, GLintptr, GLsizeiptr, void*) = nullptr;
  void (*m_GetIntegerv)(GLenum, GLint*) = nullptr;
};

// The replay: one function per entry point that unpacks the kept arguments and calls
// the driver's function directly.
inline std::vector<uint8_t>& Scratch()
{
  // 64 MiB shared by all output pointers, so a later call may overwrite an earlier one's results.
  static std::vector<uint8_t> scratch(64u << 20);
  return scratch;
}

template<typename T>
T FromBits(const Call& call, int i, const uint8_t* payload)
{
  const uint64_t bits = call.args[i];
  if constexpr (std::is_pointer_v<T>)
  {
    // The order matters: copied bytes first, then scratch for outputs. What is left is a const
    // pointer without a copy, such as a buffer offset or null, passed as recorded.
    if (i == call.payloadArg && call.payloadOffset != kNoPayload)
      return reinterpret_cast<T>(const_cast<uint8_t*>(payload + call.payloadOffset));
    if constexpr (!std::is_const_v<std::remove_pointer_t<T>>)
      return reinterpret_cast<T>(Scratch().data());
    return reinterpret_cast<T>(uintptr_t(bits));
  }
  else if constexpr (std::is_same_v<T, float>)
  {
    float value;
    const uint32_t low = uint32_t(bits);
    std::memcpy(&value, &low, 4);
    return value;
  }
  else if constexpr (std::is_same_v<T, double>)
  {
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
  }
  else
    return T(bits);
}

template<int Index, typename F>
struct Replayer;
template<int Index, typename R, typename... A>
struct Replayer<Index, R (*)(A...)>
{
  static void Call(const gltrace::Call& call, const uint8_t* payload)
  {
    Invoke(call, payload, std::index_sequence_for<A...>{});
  }
  // The index sequence pairs each parameter type with its position in call.args. The driver's
  // result is dropped, so object names and uniform locations are replayed as recorded and must
  // still be valid in the context.
  template<size_t... I>
  static void Invoke(const gltrace::Call& call, const uint8_t* payload, std::index_sequence<I...>)
  {
    reinterpret_cast<R (*)(A...)>(g_Real[Index])(FromBits<A>(call, int(I), payload)...);
  }
};

using ReplayFunction = void (*)(const Call&, const uint8_t*);

inline void ReplayBufferWrite(const Call& call, const uint8_t* payload)
{
  auto map = reinterpret_cast<decltype(gGL.glMapBufferARB)>(g_Real[k_glMapBufferARB]);
  auto unmap = reinterpret_cast<decltype(gGL.glUnmapBufferARB)>(g_Real[k_glUnmapBufferARB]);
  void* mapped = map(GLenum(call.args[0]), GL_WRITE_ONLY);
  // The payload offset is used directly, since no argument of the map call carries the data.
  if (mapped != nullptr)
    std::memcpy(mapped, payload + call.payloadOffset, size_t(call.args[1]));
  unmap(GLenum(call.args[0]));
}

inline const ReplayFunction* ReplayTable()
{
  static const ReplayFunction table[kEntryCount + 1] = {
#define GL_TRACE_REPLAY(name) &Replayer<k_##name, decltype(gGL.name)>::Call,
    GL_ALL_ENTRY_POINTS(GL_TRACE_REPLAY)
#undef GL_TRACE_REPLAY
    &ReplayBufferWrite};
  return table;
}

// Frames [first, last) of the trace, one call after another.
inline void ReplayFrames(const Trace& trace, size_t first, size_t last)
{
  const ReplayFunction* table = ReplayTable();
  // A frame starts where the one before it ended: with frameEnds of 120 and 300, first 1 and last
  // 2 run calls 120 to 299. last must be at least 1 and at most frameEnds.size(), and calls after
  // the final EndFrame are not reached.
  const size_t begin = first == 0 ? 0 : trace.frameEnds[first - 1];
  const size_t end = trace.frameEnds[last - 1];
  const uint8_t* payload = trace.payload.data();
  const Call* calls = trace.calls.data();
  for (size_t i = begin; i < end; ++i)
    table[calls[i].index](calls[i], payload);
}
}  // namespace gltrace
