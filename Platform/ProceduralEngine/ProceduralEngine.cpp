/*
 * Links small graphs of image-making nodes and renders them on the CPU into mip chains.
 * substanceWritePackage serialises a package; a linker handle merges packages under unique UIDs,
 * adds shuffles, constants and a selection, and writes one linked blob in nearly the same format.
 * An engine handle parses that blob, takes input values and a queue of outputs, and computes them
 * in substanceHandleStart. Results wait in the handle until substanceHandleGetOutput passes them
 * to the caller, while the context tracks the live pixel buffers, so it must outlive its handles.
 */
#include "Platform/ProceduralEngine/ProceduralEngine.h"
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace
{
  const char kPackageMagic[4] = {'Z', 'P', 'K', 'G'};
  const char kLinkedMagic[4] = {'Z', 'L', 'N', 'K'};
  const uint32_t kFormatVersion = 1;
  const uint32_t kMaxNodes = 4096;
  const uint32_t kMaxNameLength = 256;
  // Sides are powers of two, so 11 caps them at 2048 pixels.
  const uint32_t kMaxSizeLog2 = 11;
  const uint32_t kConstantInput = 1;
  const uint32_t kSelectedOutput = 1;
  // The magic, the version, the input count and the output count, 4 bytes each.
  const size_t kHeaderBytes = 16;
  // Eight words: uid, type, flags, four raw values and the name length. The name's own bytes come
  // on top, so this is a minimum.
  const size_t kInputFixedBytes = 4 * 8;
  // 31 words: 8 leading fields, 4 colour floats, 4 channels of 4 words, and 3 closing fields. It
  // must follow any change to the fields read in ParseGraph and written in WriteGraph.
  const size_t kOutputBytes = 4 * 31;

  // raw holds bit patterns, not numbers: float bits for the float types and two's complement
  // integers for the integer ones. Readers have to check the type before converting.
  struct InputNode
  {
    uint32_t uid = 0, type = 0, flags = 0;
    uint32_t raw[4] = {};
    std::string name;
  };

  // A UID of 0 in inputA, inputB, sizeInput or seedInput means no input. What inputA supplies
  // depends on kind: a colour for solid, gradient and noise, an image for pass-through, nothing
  // for a shuffle, which reads channels instead.
  struct OutputNode
  {
    uint32_t uid = 0, kind = 0, widthLog2 = 0, heightLog2 = 0, pixelFormat = 0, flags = 0;
    uint32_t inputA = 0, inputB = 0;
    float color[4] = {};
    SubstanceShuffleChannel channels[4] = {};
    uint32_t floatsGiven = 0;
    uint32_t sizeInput = 0, seedInput = 0;
  };

  // The Find methods search linearly and return pointers into the vectors, so a pointer is good
  // only until its vector grows.
  struct Graph
  {
    std::vector<InputNode> inputs;
    std::vector<OutputNode> outputs;
    const InputNode* FindInput(uint32_t uid) const
    {
      for (const InputNode& in : inputs)
        if (in.uid == uid)
          return &in;
      return nullptr;
    }
    const OutputNode* FindOutput(uint32_t uid) const
    {
      for (const OutputNode& out : outputs)
        if (out.uid == uid)
          return &out;
      return nullptr;
    }
  };

  bool IsKnownType(uint32_t type) { return type <= 5 || (type >= 8 && type <= 10); }
  // Decides how the raw words of an input are converted everywhere in this code; the types it
  // refuses are handled as signed integers, images aside.
  bool IsFloatType(uint32_t type) { return type <= 3; }

  float BitsToFloat(uint32_t bits) { float f; std::memcpy(&f, &bits, 4); return f; }
  uint32_t FloatToBits(float f) { uint32_t bits; std::memcpy(&bits, &f, 4); return bits; }

  // Keeps m_Pos <= m_Size, so m_Size - m_Pos cannot wrap and the length tests hold even for a huge
  // n. A failed read leaves the position where it was.
  class Reader
  {
  public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool U32(uint32_t& v)
    {
      if (m_Size - m_Pos < 4)
        return false;
      // Built byte by byte, lowest first, so neither the host's byte order nor the alignment of
      // the data matters.
      v = uint32_t(m_Data[m_Pos]) | uint32_t(m_Data[m_Pos + 1]) << 8 | uint32_t(m_Data[m_Pos + 2]) << 16 | uint32_t(m_Data[m_Pos + 3]) << 24;
      m_Pos += 4;
      return true;
    }
    bool F32(float& f) { uint32_t v; if (!U32(v)) return false; f = BitsToFloat(v); return true; }
    bool Bytes(std::string& s, uint32_t n)
    {
      if (m_Size - m_Pos < n)
        return false;
      s.assign(reinterpret_cast<const char*>(m_Data + m_Pos), n);
      m_Pos += n;
      return true;
    }
    size_t Left() const { return m_Size - m_Pos; }
  private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Pos = 0;
  };

  // The inverse of Reader::U32: 0x12345678 goes out as 78 56 34 12.
  void PutU32(std::vector<uint8_t>& out, uint32_t v)
  {
    out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); out.push_back(uint8_t(v >> 16)); out.push_back(uint8_t(v >> 24));
  }

  // Every reference must name a node of the right type; UIDs are non-zero and unique.
  int Validate(const Graph& g, bool linked)
  {
    // One set for both lists, so an input and an output cannot share a UID either.
    std::set<uint32_t> uids;
    for (const InputNode& in : g.inputs)
    {
      if (in.uid == 0 || !uids.insert(in.uid).second || !IsKnownType(in.type) || in.flags > kConstantInput)
        return kSubstanceBadData;
      // Only the linker makes constants, so a package may not contain any, and an image can never
      // be one. The renderer relies on that when it looks up the visible index of an image input.
      if ((in.flags & kConstantInput) && (in.type == kSubstanceImage || !linked))
        return kSubstanceBadData;
    }
    for (const OutputNode& out : g.outputs)
    {
      if (out.uid == 0 || !uids.insert(out.uid).second || out.kind > kSubstanceShuffle)
        return kSubstanceBadData;
      if (out.widthLog2 > kMaxSizeLog2 || out.heightLog2 > kMaxSizeLog2 || out.flags > kSelectedOutput)
        return kSubstanceBadData;
      if (out.pixelFormat != kSubstancePixelRGBA8 && out.pixelFormat != kSubstancePixelDXT5)
        return kSubstanceBadData;
      // Shuffles too are created by the linker and have no place in a package.
      if (out.kind == kSubstanceShuffle && !linked)
        return kSubstanceBadData;
      const InputNode* a = out.inputA != 0 ? g.FindInput(out.inputA) : nullptr;
      const InputNode* b = out.inputB != 0 ? g.FindInput(out.inputB) : nullptr;
      if ((out.inputA != 0 && a == nullptr) || (out.inputB != 0 && b == nullptr))
        return kSubstanceBadData;
      switch (out.kind)
      {
        case kSubstanceSolid:
        case kSubstanceGradient:
          if ((a != nullptr && !IsFloatType(a->type)) || b != nullptr)
            return kSubstanceBadData;
          break;
        case kSubstanceNoise:
          if ((a != nullptr && !IsFloatType(a->type)) || (b != nullptr && b->type != kSubstanceInt1))
            return kSubstanceBadData;
          break;
        case kSubstancePassThrough:
          if (a == nullptr || a->type != kSubstanceImage || b != nullptr)
            return kSubstanceBadData;
          break;
        case kSubstanceShuffle:
          if (a != nullptr || b != nullptr || out.floatsGiven > 1)
            return kSubstanceBadData;
          // A source may not itself be a shuffle, which keeps the graph one level deep and free of
          // cycles. It is looked up among all outputs, selected or not. UID 0 fails by itself,
          // since no node carries it.
          for (const SubstanceShuffleChannel& c : out.channels)
          {
            const OutputNode* source = g.FindOutput(c.sourceUID);
            if (source == nullptr || source->kind == kSubstanceShuffle || c.channel > 3)
              return kSubstanceBadData;
          }
          break;
      }
      // In a package these two fields go unchecked because substanceLinkerHandlePushAssemblyMemory
      // overwrites them.
      if (linked)
      {
        const InputNode* size = out.sizeInput != 0 ? g.FindInput(out.sizeInput) : nullptr;
        const InputNode* seed = out.seedInput != 0 ? g.FindInput(out.seedInput) : nullptr;
        if ((out.sizeInput != 0 && (size == nullptr || size->type != kSubstanceInt2)) ||
            (out.seedInput != 0 && (seed == nullptr || seed->type != kSubstanceInt1)))
          return kSubstanceBadData;
      }
    }
    return kSubstanceOK;
  }

  // Reads either format, told apart by the magic, and validates the result. On failure g may be
  // partly filled, so a caller has to discard it. Everything is copied out of bytes, which need
  // not outlive the call.
  int ParseGraph(const void* bytes, size_t size, bool linked, Graph& g)
  {
    if (bytes == nullptr || size < kHeaderBytes)
      return kSubstanceBadData;
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    if (std::memcmp(data, linked ? kLinkedMagic : kPackageMagic, 4) != 0)
      return kSubstanceBadData;
    Reader r(data + 4, size - 4);
    uint32_t version, inputCount, outputCount;
    if (!r.U32(version) || !r.U32(inputCount) || !r.U32(outputCount) || version != kFormatVersion)
      return kSubstanceBadData;
    // Counts are checked against the bytes left before anything is allocated.
    if (inputCount > kMaxNodes || outputCount > kMaxNodes ||
        uint64_t(inputCount) * kInputFixedBytes + uint64_t(outputCount) * kOutputBytes > r.Left())
      return kSubstanceBadData;
    g.inputs.resize(inputCount);
    for (InputNode& in : g.inputs)
    {
      uint32_t nameLength;
      if (!r.U32(in.uid) || !r.U32(in.type) || !r.U32(in.flags) || !r.U32(in.raw[0]) || !r.U32(in.raw[1]) ||
          !r.U32(in.raw[2]) || !r.U32(in.raw[3]) || !r.U32(nameLength) || nameLength > kMaxNameLength || !r.Bytes(in.name, nameLength))
        return kSubstanceBadData;
    }
    g.outputs.resize(outputCount);
    for (OutputNode& out : g.outputs)
    {
      // The && chain stops reading at the first short field, and ok carries that through the loops
      // below.
      bool ok = r.U32(out.uid) && r.U32(out.kind) && r.U32(out.widthLog2) && r.U32(out.heightLog2) && r.U32(out.pixelFormat) &&
                r.U32(out.flags) && r.U32(out.inputA) && r.U32(out.inputB);
      for (float& c : out.color)
        ok = ok && r.F32(c);
      for (SubstanceShuffleChannel& c : out.channels)
        ok = ok && r.U32(c.sourceUID) && r.U32(c.channel) && r.F32(c.low) && r.F32(c.high);
      ok = ok && r.U32(out.floatsGiven) && r.U32(out.sizeInput) && r.U32(out.seedInput);
      if (!ok)
        return kSubstanceBadData;
      // A NaN would pass through the clamp in ToByte and has no defined byte value, so non-finite
      // colours and channel ranges are refused at load.
      for (float c : out.color)
        if (!std::isfinite(c))
          return kSubstanceBadData;
      for (const SubstanceShuffleChannel& c : out.channels)
        if (!std::isfinite(c.low) || !std::isfinite(c.high))
          return kSubstanceBadData;
    }
    // The earlier size test ignored the names and was only a lower bound; now the data must be
    // used up exactly.
    if (r.Left() != 0)
      return kSubstanceBadData;
    return Validate(g, linked);
  }

  // Appends to out in the field order ParseGraph expects; the two have to change together. Floats
  // are written as their bits, so they survive the round trip exactly. Nothing is validated here.
  void WriteGraph(const Graph& g, bool linked, std::vector<uint8_t>& out)
  {
    const char* magic = linked ? kLinkedMagic : kPackageMagic;
    out.insert(out.end(), magic, magic + 4);
    PutU32(out, kFormatVersion);
    PutU32(out, uint32_t(g.inputs.size()));
    PutU32(out, uint32_t(g.outputs.size()));
    for (const InputNode& in : g.inputs)
    {
      PutU32(out, in.uid); PutU32(out, in.type); PutU32(out, in.flags);
      for (uint32_t v : in.raw)
        PutU32(out, v);
      PutU32(out, uint32_t(in.name.size()));
      out.insert(out.end(), in.name.begin(), in.name.end());
    }
    for (const OutputNode& o : g.outputs)
    {
      PutU32(out, o.uid); PutU32(out, o.kind); PutU32(out, o.widthLog2); PutU32(out, o.heightLog2);
      PutU32(out, o.pixelFormat); PutU32(out, o.flags); PutU32(out, o.inputA); PutU32(out, o.inputB);
      for (float c : o.color)
        PutU32(out, FloatToBits(c));
      for (const SubstanceShuffleChannel& c : o.channels)
      {
        PutU32(out, c.sourceUID); PutU32(out, c.channel); PutU32(out, FloatToBits(c.low)); PutU32(out, FloatToBits(c.high));
      }
      PutU32(out, o.floatsGiven); PutU32(out, o.sizeInput); PutU32(out, o.seedInput);
    }
  }
}

// ---------------------------------------------------------------- linker

struct SubstanceLinkerContext
{
  SubstanceLinkerUIDCallback uidChanged = nullptr;
};

// graph collects all pushed packages and shuffles, and maxUID stays at or above every UID in it,
// so the next number up is free. linked owns the bytes substanceLinkerHandleLink gives out. The
// context is only borrowed and is used again on each push.
struct SubstanceLinkerHandle
{
  SubstanceLinkerContext* context = nullptr;
  Graph graph;
  uint32_t maxUID = 0;
  bool selectionMade = false;
  std::vector<uint8_t> linked;
};

int substanceLinkerContextCreate(SubstanceLinkerContext** context, uint32_t version, uint32_t mode)
{
  if (context == nullptr || version != kSubstanceLinkerVersion || mode != kSubstanceLinkerMode)
    return kSubstanceInvalidArgument;
  *context = new (std::nothrow) SubstanceLinkerContext();
  return *context != nullptr ? kSubstanceOK : kSubstanceOutOfMemory;
}

int substanceLinkerContextRelease(SubstanceLinkerContext* context)
{
  if (context == nullptr)
    return kSubstanceInvalidArgument;
  delete context;
  return kSubstanceOK;
}

// The pointer is cast back unchecked, so the function must really have the
// SubstanceLinkerUIDCallback signature. Null turns the callback off.
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* function)
{
  if (context == nullptr || kind != kSubstanceLinkerCallbackUID)
    return kSubstanceInvalidArgument;
  context->uidChanged = reinterpret_cast<SubstanceLinkerUIDCallback>(function);
  return kSubstanceOK;
}

int substanceLinkerHandleCreate(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
{
  if (handle == nullptr || context == nullptr)
    return kSubstanceInvalidArgument;
  *handle = new (std::nothrow) SubstanceLinkerHandle();
  if (*handle == nullptr)
    return kSubstanceOutOfMemory;
  (*handle)->context = context;
  return kSubstanceOK;
}

int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
{
  if (handle == nullptr)
    return kSubstanceInvalidArgument;
  delete handle;
  return kSubstanceOK;
}

// Parses into a local graph, renumbers it and merges it at the very end, so a refused package
// leaves the handle unchanged.
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, uint32_t size)
{
  if (handle == nullptr)
    return kSubstanceInvalidArgument;
  Graph package;
  if (int result = ParseGraph(data, size, false, package))
    return result;

  // UIDs already taken by earlier packages are renumbered, references with them.
  std::set<uint32_t> taken;
  for (const InputNode& in : handle->graph.inputs)
    taken.insert(in.uid);
  for (const OutputNode& out : handle->graph.outputs)
    taken.insert(out.uid);
  // The ceiling covers the old and the new UIDs, so a fresh number hits neither. With 1, 2 and 3
  // taken and a package holding 2 and 7, maxUID is 7: the 2 becomes 8 and the 7 stays.
  uint32_t maxUID = handle->maxUID;
  for (const InputNode& in : package.inputs)
    maxUID = std::max(maxUID, in.uid);
  for (const OutputNode& out : package.outputs)
    maxUID = std::max(maxUID, out.uid);
  std::map<uint32_t, uint32_t> renamed;
  // The callback hears the old and the new UID as each change is made, with kind 1 for an input
  // and 0 for an output, so the caller can follow its nodes.
  auto renumber = [&](uint32_t& uid, uint32_t kind) {
    if (taken.count(uid) == 0)
      return;
    if (maxUID == UINT32_MAX)
      return;
    uint32_t fresh = ++maxUID;
    renamed[uid] = fresh;
    if (handle->context->uidChanged != nullptr)
      handle->context->uidChanged(kind, uid, fresh);
    uid = fresh;
  };
  if (maxUID == UINT32_MAX && !taken.empty())
    return kSubstanceBadData;
  for (InputNode& in : package.inputs)
    renumber(in.uid, 1);
  for (OutputNode& out : package.outputs)
    renumber(out.uid, 0);
  // Runs only after all inputs have their final UIDs. One map serves inputs and outputs because
  // UIDs are unique across both within a package.
  auto remap = [&](uint32_t& uid) {
    auto it = renamed.find(uid);
    if (uid != 0 && it != renamed.end())
      uid = it->second;
  };
  // Found by name and type after renumbering, so the UIDs are final. Each package's outputs are
  // tied to that package's own inputs; a package without them leaves 0, and of several matches the
  // last one wins.
  uint32_t sizeInput = 0, seedInput = 0;
  for (const InputNode& in : package.inputs)
  {
    if (in.name == "$outputsize" && in.type == kSubstanceInt2)
      sizeInput = in.uid;
    else if (in.name == "$randomseed" && in.type == kSubstanceInt1)
      seedInput = in.uid;
  }
  for (OutputNode& out : package.outputs)
  {
    remap(out.inputA);
    remap(out.inputB);
    // A selection stored in the package is dropped; only substanceLinkerHandleSelectOutputs and
    // the link itself set the flag.
    out.flags = 0;
    out.sizeInput = sizeInput;
    out.seedInput = seedInput;
  }
  handle->maxUID = maxUID;
  handle->graph.inputs.insert(handle->graph.inputs.end(), package.inputs.begin(), package.inputs.end());
  handle->graph.outputs.insert(handle->graph.outputs.end(), package.outputs.begin(), package.outputs.end());
  return kSubstanceOK;
}

// Adds an output whose four channels are each taken from a channel of an existing, non-shuffle
// output. The new node is unselected, so when a selection is in use the keep call has to come
// after this one.
int substanceLinkerHandleShuffleOutput(SubstanceLinkerHandle* handle, uint32_t* newUID, uint32_t pixelFormat, uint32_t zero, uint32_t two, const SubstanceShuffleDescriptor* descriptor)
{
  if (handle == nullptr || newUID == nullptr || descriptor == nullptr || zero != 0 || two != 2 || descriptor->floatsGiven > 1)
    return kSubstanceInvalidArgument;
  if (pixelFormat != kSubstancePixelRGBA8 && pixelFormat != kSubstancePixelDXT5)
    return kSubstanceInvalidArgument;
  const OutputNode* first = nullptr;
  for (const SubstanceShuffleChannel& c : descriptor->channels)
  {
    const OutputNode* source = handle->graph.FindOutput(c.sourceUID);
    if (source == nullptr || source->kind == kSubstanceShuffle || c.channel > 3)
      return kSubstanceNotFound;
    if (descriptor->floatsGiven && (!std::isfinite(c.low) || !std::isfinite(c.high)))
      return kSubstanceInvalidArgument;
    // The first channel's source decides the size, including the size input it follows, so the
    // shuffle is resized along with it.
    if (first == nullptr)
      first = source;
  }
  if (handle->maxUID == UINT32_MAX)
    return kSubstanceBadState;
  OutputNode node;
  node.uid = ++handle->maxUID;
  node.kind = kSubstanceShuffle;
  node.widthLog2 = first->widthLog2;
  node.heightLog2 = first->heightLog2;
  node.sizeInput = first->sizeInput;
  node.pixelFormat = pixelFormat;
  for (int i = 0; i < 4; ++i)
  {
    node.channels[i] = descriptor->channels[i];
    // Without given floats the range is 0 to 1, for which low + (high - low) * v is just v.
    if (!descriptor->floatsGiven)
    {
      node.channels[i].low = 0.0f;
      node.channels[i].high = 1.0f;
    }
  }
  node.floatsGiven = descriptor->floatsGiven;
  // first points into this vector and push_back may move its elements, so everything needed from
  // it is copied before this line.
  handle->graph.outputs.push_back(node);
  *newUID = node.uid;
  return kSubstanceOK;
}

int substanceLinkerConstifyInput(SubstanceLinkerHandle* handle, uint32_t inputUID, const int32_t values[4])
{
  if (handle == nullptr || values == nullptr)
    return kSubstanceInvalidArgument;
  for (InputNode& in : handle->graph.inputs)
  {
    if (in.uid != inputUID)
      continue;
    if (in.type == kSubstanceImage)
      return kSubstanceInvalidArgument;
    // Values arrive as integers and are converted for float inputs: 1 is stored as the bits of
    // 1.0f, 0x3F800000. All four words are written, whatever the number of components.
    for (int i = 0; i < 4; ++i)
      in.raw[i] = IsFloatType(in.type) ? FloatToBits(float(values[i])) : uint32_t(values[i]);
    // The input stays in the graph and keeps feeding its nodes, but substanceHandleInit leaves it
    // out of the visible inputs.
    in.flags |= kConstantInput;
    return kSubstanceOK;
  }
  return kSubstanceNotFound;
}

int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t uid)
{
  if (handle == nullptr)
    return kSubstanceInvalidArgument;
  if (mode == kSubstanceSelectClear && uid == 0)
  {
    for (OutputNode& out : handle->graph.outputs)
      out.flags &= ~kSelectedOutput;
    // A clear counts as a selection, so linking right after it fails with kSubstanceBadState until
    // something is kept.
    handle->selectionMade = true;
    return kSubstanceOK;
  }
  if (mode != kSubstanceSelectKeep)
    return kSubstanceInvalidArgument;
  // Keeping an output keeps the shuffled outputs made from it.
  bool found = false;
  // Keep calls add up, as none of them removes a flag. Shuffles are matched as they exist now; one
  // added later is not caught.
  for (OutputNode& out : handle->graph.outputs)
  {
    bool derived = false;
    if (out.kind == kSubstanceShuffle)
      for (const SubstanceShuffleChannel& c : out.channels)
        derived = derived || c.sourceUID == uid;
    if (out.uid == uid || derived)
      out.flags |= kSelectedOutput;
    found = found || out.uid == uid;
  }
  if (!found)
    return kSubstanceNotFound;
  handle->selectionMade = true;
  return kSubstanceOK;
}

// The returned pointer refers to the handle's own buffer and holds until the next link or the
// handle's release. Unselected outputs are written as well, merely without the flag, because a
// selected shuffle may read from them.
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const uint8_t** data, size_t* size)
{
  if (handle == nullptr || data == nullptr || size == nullptr)
    return kSubstanceInvalidArgument;
  // A copy, so that the select-everything default does not stick to the handle and blur a
  // selection made later.
  Graph linked = handle->graph;
  bool any = false;
  for (OutputNode& out : linked.outputs)
  {
    // Without a selection every output of the packages is kept.
    if (!handle->selectionMade)
      out.flags |= kSelectedOutput;
    any = any || (out.flags & kSelectedOutput);
  }
  if (!any)
    return kSubstanceBadState;
  handle->linked.clear();
  WriteGraph(linked, true, handle->linked);
  *data = handle->linked.data();
  *size = handle->linked.size();
  return kSubstanceOK;
}

// ---------------------------------------------------------------- engine

struct SubstanceContext
{
  void* userData = nullptr;
  SubstanceOutputComputedCallback outputComputed = nullptr;
  SubstanceRaiseBudgetCallback raiseBudget = nullptr;
  SubstanceImageInputCallback imageInput = nullptr;
  SubstanceIdleCallback idle = nullptr;
  std::mutex textureMutex;   // records are made on the worker and given back on the main thread
  // The buffers made by substanceHandleStart and not yet given back. Membership is what allows a
  // free: a pointer not in the set is refused.
  std::set<void*> textures;
};

// The engine's side of one linked blob. Callers address inputs and outputs by visible index, and
// inputOrder and outputOrder translate that to positions in graph, whose vectors keep their size
// after init.
struct SubstanceHandle
{
  SubstanceContext* context = nullptr;
  Graph graph;
  std::vector<uint32_t> inputOrder;    // graph input index of each visible input
  std::vector<uint32_t> outputOrder;   // graph output index of each visible output
  // Borrowed pointers, null until pushed; each descriptor must stay alive as long as a start may
  // read it.
  std::vector<SubstanceImageDescriptor*> images;   // per graph input
  std::vector<uint32_t> pending;
  // Keyed by output UID, holding what has been computed but not fetched.
  std::map<uint32_t, SubstanceTextureRecord> results;
  // In bytes; 0 means no budget is set.
  uint64_t budget = 0;
  bool hasImageRequest = false;
};

int substanceContextCreate(SubstanceContext** context, void* userData)
{
  if (context == nullptr)
    return kSubstanceInvalidArgument;
  *context = new (std::nothrow) SubstanceContext();
  if (*context == nullptr)
    return kSubstanceOutOfMemory;
  (*context)->userData = userData;
  return kSubstanceOK;
}

// Handles have to be released first, since releasing one reaches into its context. No lock is
// taken, so no other thread may still be using the context. Textures never given back are freed
// here.
int substanceContextRelease(SubstanceContext* context)
{
  if (context == nullptr)
    return kSubstanceInvalidArgument;
  for (void* data : context->textures)
    std::free(data);
  delete context;
  return kSubstanceOK;
}

void* substanceContextGetUserData(SubstanceContext* context) { return context != nullptr ? context->userData : nullptr; }

int substanceContextSetCallback(SubstanceContext* context, uint32_t kind, void* function)
{
  if (context == nullptr)
    return kSubstanceInvalidArgument;
  // The kind alone selects the signature the pointer is cast to, so the two must agree. Null
  // switches a callback off, as each is tested before it is called.
  switch (kind)
  {
    case kSubstanceCallbackOutputComputed: context->outputComputed = reinterpret_cast<SubstanceOutputComputedCallback>(function); break;
    case kSubstanceCallbackRaiseBudget: context->raiseBudget = reinterpret_cast<SubstanceRaiseBudgetCallback>(function); break;
    case kSubstanceCallbackImageInput: context->imageInput = reinterpret_cast<SubstanceImageInputCallback>(function); break;
    case kSubstanceCallbackIdle: context->idle = reinterpret_cast<SubstanceIdleCallback>(function); break;
    default: return kSubstanceInvalidArgument;
  }
  return kSubstanceOK;
}

int substanceContextReleaseTexture(SubstanceContext* context, void* data)
{
  if (context == nullptr || data == nullptr)
    return kSubstanceInvalidArgument;
  {
    std::lock_guard<std::mutex> lock(context->textureMutex);
    // The erase decides who frees: of two releases of one pointer, the second finds nothing and
    // returns kSubstanceNotFound instead of freeing twice.
    if (context->textures.erase(data) == 0)
      return kSubstanceNotFound;
  }
  std::free(data);
  return kSubstanceOK;
}

size_t substanceContextGetHeldTextureCount(SubstanceContext* context)
{
  if (context == nullptr)
    return 0;
  std::lock_guard<std::mutex> lock(context->textureMutex);
  return context->textures.size();
}

int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size, void* reserved)
{
  if (handle == nullptr || context == nullptr || reserved != nullptr)
    return kSubstanceInvalidArgument;
  SubstanceHandle* h = new (std::nothrow) SubstanceHandle();
  if (h == nullptr)
    return kSubstanceOutOfMemory;
  h->context = context;
  if (int result = ParseGraph(data, size, true, h->graph))
  {
    delete h;
    return result;
  }
  // Three inputs of which the first is constant give inputOrder {1, 2}, so visible index 0 means
  // graph input 1.
  for (uint32_t i = 0; i < h->graph.inputs.size(); ++i)
    if (!(h->graph.inputs[i].flags & kConstantInput))
      h->inputOrder.push_back(i);
  for (uint32_t i = 0; i < h->graph.outputs.size(); ++i)
    if (h->graph.outputs[i].flags & kSelectedOutput)
      h->outputOrder.push_back(i);
  // Sized by graph index, not visible index, so constants take a slot that stays null.
  h->images.assign(h->graph.inputs.size(), nullptr);
  *handle = h;
  return kSubstanceOK;
}

int substanceHandleRelease(SubstanceHandle* handle)
{
  if (handle == nullptr)
    return kSubstanceInvalidArgument;
  // Only results nobody fetched are freed; a fetched texture belongs to its caller and outlives
  // the handle.
  for (auto& [uid, record] : handle->results)
    substanceContextReleaseTexture(handle->context, record.data);
  delete handle;
  return kSubstanceOK;
}

int substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc)
{
  if (handle == nullptr || desc == nullptr)
    return kSubstanceInvalidArgument;
  if (index >= handle->inputOrder.size())
    return kSubstanceNotFound;
  const InputNode& in = handle->graph.inputs[handle->inputOrder[index]];
  desc->uid = in.uid;
  desc->type = in.type;
  // Points into the handle's graph, so it is valid until the handle is released.
  desc->identifier = in.name.c_str();
  // Integers go through int32_t so that 0xFFFFFFFF reads as -1 rather than as a large positive
  // number.
  for (int i = 0; i < 4; ++i)
    desc->defaultValue[i] = IsFloatType(in.type) ? BitsToFloat(in.raw[i]) : float(int32_t(in.raw[i]));
  return kSubstanceOK;
}

int substanceHandleGetOutputDesc(SubstanceHandle* handle, uint32_t index, SubstanceOutputDesc* desc)
{
  if (handle == nullptr || desc == nullptr)
    return kSubstanceInvalidArgument;
  if (index >= handle->outputOrder.size())
    return kSubstanceNotFound;
  const OutputNode& out = handle->graph.outputs[handle->outputOrder[index]];
  desc->uid = out.uid;
  // The size declared in the graph, for example 1 << 9 = 512. A size input overrides it in
  // Renderer::Size, so the finished record may say otherwise.
  desc->width = 1u << out.widthLog2;
  desc->height = 1u << out.heightLog2;
  desc->pixelFormat = out.pixelFormat;
  return kSubstanceOK;
}

int substanceHandlePushInput(SubstanceHandle* handle, uint32_t flags, uint32_t inputIndex, uint32_t type, const void* value, void* reserved)
{
  if (handle == nullptr || reserved != nullptr || (flags != 0 && flags != kSubstancePushHint))
    return kSubstanceInvalidArgument;
  if (inputIndex >= handle->inputOrder.size())
    return kSubstanceNotFound;
  InputNode& in = handle->graph.inputs[handle->inputOrder[inputIndex]];
  if (in.type != type)
    return kSubstanceInvalidArgument;
  if (flags == kSubstancePushHint)
    return kSubstanceOK;   // hints only tell what may change; nothing is cached by value here
  if (value == nullptr)
    return kSubstanceInvalidArgument;
  if (type == kSubstanceImage)
  {
    // Keeps the pointer, not the pixels; those are fetched by callback while rendering. The const
    // is cast away because the renderer writes its request into the descriptor.
    handle->images[handle->inputOrder[inputIndex]] = const_cast<SubstanceImageDescriptor*>(static_cast<const SubstanceImageDescriptor*>(value));
    return kSubstanceOK;
  }
  // Copies 16 bytes whatever the type, so value must point to four words even for a single number.
  std::memcpy(in.raw, value, sizeof(in.raw));
  if (IsFloatType(type))
    for (uint32_t bits : in.raw)
      if (!std::isfinite(BitsToFloat(bits)))
        return kSubstanceInvalidArgument;
  return kSubstanceOK;
}

int substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, uint32_t reserved)
{
  if (handle == nullptr || reserved != 0 || (count > 0 && uids == nullptr))
    return kSubstanceInvalidArgument;
  if (flags != kSubstanceOutputsCompute && flags != kSubstanceOutputsHint)
    return kSubstanceInvalidArgument;
  // All UIDs are checked before one is queued, so an unknown or unselected output leaves the queue
  // untouched.
  for (uint32_t i = 0; i < count; ++i)
  {
    bool found = false;
    for (uint32_t index : handle->outputOrder)
      found = found || handle->graph.outputs[index].uid == uids[i];
    if (!found)
      return kSubstanceNotFound;
  }
  // Hints end after the check. A UID already waiting is not queued twice, and the order of first
  // requests is kept.
  if (flags == kSubstanceOutputsCompute)
    for (uint32_t i = 0; i < count; ++i)
      if (std::find(handle->pending.begin(), handle->pending.end(), uids[i]) == handle->pending.end())
        handle->pending.push_back(uids[i]);
  return kSubstanceOK;
}

namespace
{
  typedef std::vector<uint8_t> Pixels;   // RGBA, 8 bits a channel, rows top first

  // Clamps, then rounds to nearest: 0.5 gives 127.5 and so 128, while 1.7 gives 255.
  uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

  // Mixes a lattice point and the seed into repeatable pseudo-random bits. Unsigned arithmetic
  // wraps by definition, so the same inputs give the same noise on each run.
  uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
  {
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x85ebca6bu;
    h ^= h >> 16;
    return h;
  }

  // Lives for one start. done keeps each source picture by UID, so a shuffle that takes several
  // channels from one output renders it once. result remembers a failed image request while the
  // remaining outputs are still computed.
  struct Renderer
  {
    SubstanceHandle& handle;
    std::map<uint32_t, Pixels> done;
    int result = kSubstanceOK;

    void InputFloats(uint32_t uid, float out[4], const float fallback[4])
    {
      const InputNode* in = uid != 0 ? handle.graph.FindInput(uid) : nullptr;
      for (int i = 0; i < 4; ++i)
        out[i] = in != nullptr ? BitsToFloat(in->raw[i]) : fallback[i];
      if (in != nullptr && in->type < 3)
        out[3] = 1.0f;   // fewer than four components: opaque
    }
    int32_t InputInt(uint32_t uid, int index)
    {
      const InputNode* in = uid != 0 ? handle.graph.FindInput(uid) : nullptr;
      return in != nullptr ? int32_t(in->raw[index]) : 0;
    }

    // A size input holds exponents, not pixels: {9, 8} gives 512 x 256. Clamping to 0..11 keeps
    // the shifts valid and the memory bounded whatever value was pushed.
    void Size(const OutputNode& out, uint32_t& w, uint32_t& h)
    {
      uint32_t wl = out.widthLog2, hl = out.heightLog2;
      if (out.sizeInput != 0)
      {
        wl = uint32_t(std::clamp(InputInt(out.sizeInput, 0), 0, int(kMaxSizeLog2)));
        hl = uint32_t(std::clamp(InputInt(out.sizeInput, 1), 0, int(kMaxSizeLog2)));
      }
      w = 1u << wl;
      h = 1u << hl;
    }

    const Pixels& Source(const OutputNode& out, uint32_t w, uint32_t h, uint32_t inputIndexOf)
    {
      auto it = done.find(out.uid);
      if (it != done.end())
        return it->second;
      // References into a std::map survive later insertions, so the returned pixels stay valid
      // while other sources are rendered.
      Pixels& p = done[out.uid];
      p.resize(size_t(w) * h * 4);
      float c[4];
      // The fallback for a missing inputA differs: a gradient runs towards white, the others use
      // the node's own colour. The temporary array lives to the end of this statement, which is
      // long enough for the copy into c.
      InputFloats(out.inputA, c, out.kind == kSubstanceGradient ? std::array<float, 4>{1, 1, 1, 1}.data() : out.color);
      switch (out.kind)
      {
        case kSubstanceSolid:
          for (size_t i = 0; i < size_t(w) * h; ++i)
            for (int k = 0; k < 4; ++k)
              p[i * 4 + k] = ToByte(c[k]);
          break;
        case kSubstanceGradient:
          for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
              // Runs from 0 in the first column to 1 in the last: 0, 0.25, 0.5, 0.75, 1 at width
              // 5. A single column would divide by zero, so it takes t = 0.
              float t = w > 1 ? float(x) / float(w - 1) : 0.0f;
              for (int k = 0; k < 4; ++k)
                p[(size_t(y) * w + x) * 4 + k] = ToByte(out.color[k] + (c[k] - out.color[k]) * t);
            }
          break;
        case kSubstanceNoise:
        {
          // The node's own seed input wins over the package's $randomseed; with neither, the seed
          // is 0.
          uint32_t seed = uint32_t(out.inputB != 0 ? InputInt(out.inputB, 0) : InputInt(out.seedInput, 0));
          // Eight cells across: 32 pixels each at width 256. Small pictures would get a cell of 0
          // and divide by it, hence the minimum of 1. The height uses the same cell, so cells stay
          // square.
          uint32_t cell = std::max(1u, w / 8);
          for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
            {
              // Value noise: each pixel blends the four corners of its cell, first along x and
              // then along y. With cell 32, x = 40 lies in column 1 with fx = 0.25.
              uint32_t cx = x / cell, cy = y / cell;
              float fx = float(x % cell) / float(cell), fy = float(y % cell) / float(cell);
              auto v = [&](uint32_t i, uint32_t j) { return float(Hash(i, j, seed) & 0xFFFF) / 65535.0f; };
              float top = v(cx, cy) + (v(cx + 1, cy) - v(cx, cy)) * fx;
              float bottom = v(cx, cy + 1) + (v(cx + 1, cy + 1) - v(cx, cy + 1)) * fx;
              float n = top + (bottom - top) * fy;
              uint8_t* px = &p[(size_t(y) * w + x) * 4];
              px[0] = ToByte(n * c[0]); px[1] = ToByte(n * c[1]); px[2] = ToByte(n * c[2]); px[3] = ToByte(c[3]);
            }
          break;
        }
        case kSubstancePassThrough:
        {
          // Opaque white is what remains when no image was pushed, no callback is set, or the
          // callback's answer is refused.
          std::fill(p.begin(), p.end(), 255);
          uint32_t graphIndex = 0;
          while (graphIndex < handle.graph.inputs.size() && handle.graph.inputs[graphIndex].uid != out.inputA)
            ++graphIndex;
          SubstanceImageDescriptor* desc = graphIndex < handle.images.size() ? handle.images[graphIndex] : nullptr;
          if (desc == nullptr || handle.context->imageInput == nullptr)
            break;
          // The callback speaks in visible indices while images is kept by graph index, so the
          // position is translated back.
          uint32_t visible = 0;
          while (visible < handle.inputOrder.size() && handle.inputOrder[visible] != graphIndex)
            ++visible;
          // The wanted size and format go into the caller's descriptor before the call; the
          // callback is expected to fill in data and describe it in width, height and pixelFormat.
          desc->requestedWidth = w;
          desc->requestedHeight = h;
          desc->requestedFormat = kSubstancePixelRGBA8;
          handle.context->imageInput(&handle, 0, visible, 0, desc);
          // The caller's description of what it filled in must match the request.
          if (desc->data == nullptr || desc->width != w || desc->height != h || desc->pixelFormat != kSubstancePixelRGBA8)
          {
            // The output is still delivered, in white; substanceHandleStart returns this code once
            // all outputs are done.
            result = kSubstanceBadData;
            break;
          }
          // Expects w * h * 4 bytes in tightly packed rows.
          std::memcpy(p.data(), desc->data, p.size());
          break;
        }
      }
      (void)inputIndexOf;
      return p;
    }
  };

  // Halves a level by averaging 2 x 2 pixels, with no side going below 1. w and h are passed by
  // value, so a caller may give the same variables for the old and the new size.
  void BoxDown(const Pixels& src, uint32_t w, uint32_t h, Pixels& dst, uint32_t& nw, uint32_t& nh)
  {
    nw = std::max(1u, w / 2);
    nh = std::max(1u, h / 2);
    dst.assign(size_t(nw) * nh * 4, 0);
    for (uint32_t y = 0; y < nh; ++y)
      for (uint32_t x = 0; x < nw; ++x)
        for (int k = 0; k < 4; ++k)
        {
          // A side of 1 has no second pixel; the clamp reads the only one twice, so a 4 x 1 level
          // becomes 2 x 1 correctly averaged.
          uint32_t x0 = std::min(w - 1, x * 2), x1 = std::min(w - 1, x * 2 + 1);
          uint32_t y0 = std::min(h - 1, y * 2), y1 = std::min(h - 1, y * 2 + 1);
          uint32_t sum = src[(size_t(y0) * w + x0) * 4 + k] + src[(size_t(y0) * w + x1) * 4 + k] +
                         src[(size_t(y1) * w + x0) * 4 + k] + src[(size_t(y1) * w + x1) * 4 + k];
          // Adding 2 rounds to nearest: 0, 0, 1, 1 sum to 2 and give 1, where plain division would
          // give 0.
          dst[(size_t(y) * nw + x) * 4 + k] = uint8_t((sum + 2) / 4);
        }
  }

  // Drops the low bits of each channel; From565 copies the high bits into the gap, so full
  // intensity returns exactly: 31 becomes 248 | 7 = 255.
  uint16_t To565(const uint8_t* c) { return uint16_t((c[0] >> 3) << 11 | (c[1] >> 2) << 5 | (c[2] >> 3)); }
  void From565(uint16_t v, int out[3])
  {
    int r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
    out[0] = (r << 3) | (r >> 2); out[1] = (g << 2) | (g >> 4); out[2] = (b << 3) | (b >> 2);
  }

  // Packs 4 x 4 RGBA pixels into 16 bytes: two alpha endpoints, 48 bits of 3-bit alpha indices,
  // two 565 colours, 32 bits of 2-bit colour indices. The endpoints are the smallest and largest
  // value of each channel, and each pixel takes the nearest palette entry.
  void EncodeDXT5Block(const uint8_t block[64], uint8_t out[16])
  {
    uint8_t amin = 255, amax = 0, cmin[3] = {255, 255, 255}, cmax[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i)
    {
      amin = std::min(amin, block[i * 4 + 3]);
      amax = std::max(amax, block[i * 4 + 3]);
      for (int k = 0; k < 3; ++k)
      {
        cmin[k] = std::min(cmin[k], block[i * 4 + k]);
        cmax[k] = std::max(cmax[k], block[i * 4 + k]);
      }
    }
    // Alpha: eight-value mode, endpoints max then min.
    int alphas[8] = {amax, amin};
    // For 255 and 0 the six steps in between start at (6 * 255 + 3) / 7 = 219 and end at 258 / 7 =
    // 36.
    for (int i = 1; i <= 6; ++i)
      alphas[i + 1] = ((7 - i) * amax + i * amin + 3) / 7;
    uint64_t alphaBits = 0;
    for (int i = 0; i < 16; ++i)
    {
      int best = 0, bestDist = 1 << 30;
      for (int j = 0; j < 8; ++j)
      {
        int d = std::abs(alphas[j] - block[i * 4 + 3]);
        if (d < bestDist) { bestDist = d; best = j; }
      }
      // Pixel 0 sits in the lowest bits. With equal endpoints the format switches to its six-value
      // mode, where index 0 is still the first endpoint, so a flat block uses that.
      alphaBits |= uint64_t(amax == amin ? 0 : best) << (3 * i);
    }
    out[0] = amax;
    out[1] = amin;
    for (int i = 0; i < 6; ++i)
      out[2 + i] = uint8_t(alphaBits >> (8 * i));
    uint16_t c0 = To565(cmax), c1 = To565(cmin);
    if (c0 < c1)
      std::swap(c0, c1);
    int p[4][3];
    // Distances are measured against the colours as they expand from 565, not against the exact
    // endpoints, because those are what a decoder will show.
    From565(c0, p[0]);
    From565(c1, p[1]);
    for (int k = 0; k < 3; ++k)
    {
      p[2][k] = (2 * p[0][k] + p[1][k]) / 3;
      p[3][k] = (p[0][k] + 2 * p[1][k]) / 3;
    }
    uint32_t colorBits = 0;
    // Equal endpoints leave all indices 0, the first colour. The format reads the colours of a
    // DXT5 block as four values regardless of their order.
    for (int i = 0; i < 16 && c0 != c1; ++i)
    {
      int best = 0, bestDist = 1 << 30;
      for (int j = 0; j < 4; ++j)
      {
        int d = 0;
        for (int k = 0; k < 3; ++k)
          d += (p[j][k] - block[i * 4 + k]) * (p[j][k] - block[i * 4 + k]);
        if (d < bestDist) { bestDist = d; best = j; }
      }
      colorBits |= uint32_t(best) << (2 * i);
    }
    out[8] = uint8_t(c0); out[9] = uint8_t(c0 >> 8); out[10] = uint8_t(c1); out[11] = uint8_t(c1 >> 8);
    for (int i = 0; i < 4; ++i)
      out[12 + i] = uint8_t(colorBits >> (8 * i));
  }

  void AppendDXT5(const Pixels& p, uint32_t w, uint32_t h, std::vector<uint8_t>& out)
  {
    for (uint32_t by = 0; by < (h + 3) / 4; ++by)
      for (uint32_t bx = 0; bx < (w + 3) / 4; ++bx)
      {
        uint8_t block[64];
        for (uint32_t y = 0; y < 4; ++y)
          for (uint32_t x = 0; x < 4; ++x)
          {
            // Blocks reaching over the edge repeat the last column or row, so a 2 x 2 or 1 x 1
            // level still fills one whole block.
            uint32_t sx = std::min(w - 1, bx * 4 + x), sy = std::min(h - 1, by * 4 + y);
            std::memcpy(&block[(y * 4 + x) * 4], &p[(size_t(sy) * w + sx) * 4], 4);
          }
        uint8_t encoded[16];
        EncodeDXT5Block(block, encoded);
        out.insert(out.end(), encoded, encoded + 16);
      }
  }
}

// Computes the queued outputs in order: base picture, mip chain, then a heap copy registered with
// the context, stored under its UID and announced by callback. It runs entirely on the calling
// thread.
int substanceHandleStart(SubstanceHandle* handle, uint32_t flags)
{
  if (handle == nullptr || flags != 0)
    return kSubstanceInvalidArgument;
  Renderer renderer{*handle, {}, kSubstanceOK};
  std::vector<uint32_t> pending;
  // Takes the queue over as a whole, so outputs pushed from inside a callback wait for the next
  // start instead of disturbing this loop.
  pending.swap(handle->pending);
  uint64_t bytes = 0;
  for (uint32_t uid : pending)
  {
    uint32_t visibleIndex = 0;
    while (visibleIndex < handle->outputOrder.size() && handle->graph.outputs[handle->outputOrder[visibleIndex]].uid != uid)
      ++visibleIndex;
    if (visibleIndex == handle->outputOrder.size())
      continue;
    const OutputNode& out = handle->graph.outputs[handle->outputOrder[visibleIndex]];
    uint32_t w, h;
    renderer.Size(out, w, h);
    Pixels image(size_t(w) * h * 4);
    if (out.kind == kSubstanceShuffle)
    {
      // Sources are rendered at the shuffle's own size. Each byte is remapped into the channel's
      // range: with low 0.25 and high 0.75, a 255 becomes 0.75 and is stored as 191. FindOutput
      // cannot return null here, as Validate checked each source.
      for (int k = 0; k < 4; ++k)
      {
        const SubstanceShuffleChannel& c = out.channels[k];
        const Pixels& src = renderer.Source(*handle->graph.FindOutput(c.sourceUID), w, h, 0);
        for (size_t i = 0; i < size_t(w) * h; ++i)
          image[i * 4 + k] = ToByte(c.low + (c.high - c.low) * (src[i * 4 + c.channel] / 255.0f));
      }
    }
    else
      image = renderer.Source(out, w, h, 0);

    // Levels follow each other without padding, largest first, down to 1 x 1. A 4 x 4 output takes
    // 64 + 16 + 4 = 84 bytes as RGBA8, or three blocks of 16 = 48 as DXT5.
    std::vector<uint8_t> chain;
    Pixels level = image, next;
    uint32_t lw = w, lh = h;
    for (;;)
    {
      if (out.pixelFormat == kSubstancePixelDXT5)
        AppendDXT5(level, lw, lh, chain);
      else
        chain.insert(chain.end(), level.begin(), level.end());
      if (lw == 1 && lh == 1)
        break;
      BoxDown(level, lw, lh, next, lw, lh);
      level.swap(next);
    }
    // malloc, because the context gives textures back with std::free.
    void* data = std::malloc(chain.size());
    if (data == nullptr)
      return kSubstanceOutOfMemory;
    std::memcpy(data, chain.data(), chain.size());
    {
      // Held for the insert only: substanceContextReleaseTexture below locks the same mutex, which
      // is not recursive.
      std::lock_guard<std::mutex> lock(handle->context->textureMutex);
      handle->context->textures.insert(data);
    }
    // A result of this UID that was never fetched is freed before being replaced. Fetched ones
    // have already left the map.
    auto old = handle->results.find(uid);
    if (old != handle->results.end())
      substanceContextReleaseTexture(handle->context, old->second.data);
    SubstanceTextureRecord record = {};
    record.data = data;
    // Fits 16 bits, since no side exceeds 2048.
    record.width = uint16_t(w);
    record.height = uint16_t(h);
    record.pixelFormat = uint8_t(out.pixelFormat);
    record.mipCount = 0;
    handle->results[uid] = record;
    bytes += chain.size();
    // Exceeding the budget stops nothing: the callback is invoked, again for each further output,
    // and the work goes on. The sum covers this start alone.
    if (handle->budget != 0 && bytes > handle->budget && handle->context->raiseBudget != nullptr)
      handle->context->raiseBudget();
    // Comes after the record is stored, so the callback can fetch the texture at once. It receives
    // the visible index, not the UID.
    if (handle->context->outputComputed != nullptr)
      handle->context->outputComputed(handle, visibleIndex);
  }
  return renderer.result;
}

int substanceHandleEndPass(SubstanceHandle* handle)
{
  if (handle == nullptr)
    return kSubstanceInvalidArgument;
  if (handle->context->idle != nullptr)
    handle->context->idle();
  return kSubstanceOK;
}

int substanceHandleGetOutput(SubstanceHandle* handle, uint32_t mode, uint32_t uid, uint32_t count, SubstanceTextureRecord* record)
{
  if (handle == nullptr || record == nullptr || mode != 2 || count != 1)
    return kSubstanceInvalidArgument;
  auto it = handle->results.find(uid);
  if (it == handle->results.end())
    return kSubstanceNotFound;
  *record = it->second;
  // Hands the texture over: a second call for the same UID finds nothing. The context still tracks
  // the memory, which the caller returns with substanceContextReleaseTexture.
  handle->results.erase(it);
  return kSubstanceOK;
}

int substanceHandleSetHardwareResources(SubstanceHandle* handle, uint32_t zero, const SubstanceHardwareResources* resources, void* reserved, uint32_t zero2)
{
  if (handle == nullptr || resources == nullptr || zero != 0 || reserved != nullptr || zero2 != 0)
    return kSubstanceInvalidArgument;
  // One unaccepted processor value refuses the whole call before the budget is changed.
  for (uint8_t s : resources->processors)
    if (s != 1 && s != 9)
      return kSubstanceInvalidArgument;
  handle->budget = resources->memoryBudget;
  return kSubstanceOK;
}

uint64_t substanceHandleGetMemoryBudget(SubstanceHandle* handle) { return handle != nullptr ? handle->budget : 0; }

// Meant to be called twice: with a null out it returns the size, then it fills a buffer of at
// least that many bytes. The nodes are not validated here; a bad one is refused when the package
// is pushed to the linker.
size_t substanceWritePackage(const SubstancePackageInput* inputs, uint32_t inputCount, const SubstancePackageOutput* outputs, uint32_t outputCount, uint8_t* out)
{
  Graph g;
  for (uint32_t i = 0; i < inputCount; ++i)
  {
    InputNode in;
    in.uid = inputs[i].uid;
    in.type = inputs[i].type;
    in.name = inputs[i].name != nullptr ? inputs[i].name : "";
    // Integer inputs are cut towards zero, so 2.9 is stored as 2 and -1.0 as 0xFFFFFFFF; the value
    // has to fit in an int32_t.
    for (int k = 0; k < 4; ++k)
      in.raw[k] = IsFloatType(in.type) ? FloatToBits(inputs[i].value[k]) : uint32_t(int32_t(inputs[i].value[k]));
    g.inputs.push_back(in);
  }
  for (uint32_t i = 0; i < outputCount; ++i)
  {
    OutputNode node;
    node.uid = outputs[i].uid;
    node.kind = outputs[i].kind;
    node.widthLog2 = outputs[i].widthLog2;
    node.heightLog2 = outputs[i].heightLog2;
    node.inputA = outputs[i].inputA;
    node.inputB = outputs[i].inputB;
    std::memcpy(node.color, outputs[i].color, sizeof(node.color));
    g.outputs.push_back(node);
  }
  std::vector<uint8_t> bytes;
  WriteGraph(g, false, bytes);
  if (out != nullptr)
    std::memcpy(out, bytes.data(), bytes.size());
  return bytes.size();
}
