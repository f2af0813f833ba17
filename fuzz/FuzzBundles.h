#pragma once
// For the bundle, web stream and download cache targets: bundles and web streams
// made with the project's writers (serialized files, the LZMA encoder the tests
// use), a per-process scratch folder, and the managers those readers need.

#include <string>
#include <vector>
#include "FuzzSupport.h"

class AssetBundle;
class AsyncOperation;

struct FuzzMember
{
  std::string name;
  FuzzBytes bytes;
};

// A bundle's first member: the AssetBundle object (local ID 1) and textCount text
// assets behind it, named "text0", "text1"...; a preload slice per asset, "twice"
// naming two of them, the main asset the first.
FuzzBytes FuzzBundleMember(int textCount);
// Another member: a serialized file of text assets alone.
FuzzBytes FuzzPlainMember(int textCount);
// A web stream's data: the directory, then each member at a multiple of 4.
FuzzBytes FuzzStreamData(const std::vector<FuzzMember>& members);
// LZMA-alone data (13 header bytes, then the stream); empty on failure.
FuzzBytes FuzzCompressLzma(const FuzzBytes& data);
// A web stream of data, "ZentuWeb" (compressed here) or "ZentuRaw", with one
// level per levelEnds entry (ends in the data) and padBytes after the header's fields.
FuzzBytes FuzzWebStream(const FuzzBytes& data, bool compressed, const std::vector<uint32_t>& levelEnds, uint32_t levelsBeforeStart = 1, size_t padBytes = 0);
// An uncompressed bundle file as it is opened from disk.
FuzzBytes FuzzRawBundleFile(const std::vector<FuzzMember>& members, const std::string& version = "3.x");

// A fresh folder of this process, on a memory file system where there is one
// (the preferences and cache write with fsync).
const std::string& FuzzScratchFolder();
// The persistent manager the bundle readers mount into; made once.
void FuzzEnsurePersistentManager();
// Runs frames of the preload manager until op is done (bounded), then waits for
// every queued operation.
void FuzzRunUntilDone(AsyncOperation& op);
// Uses an open bundle as scripts do, then unloads it (with its objects when
// unloadObjects; the objects left behind are deleted here). choice picks names
// and classes.
void FuzzUseBundle(AssetBundle* bundle, FuzzInput& choice, bool unloadObjects);
// Deletes, when it goes, every object made while it lived that is still there
// (objects an unload without them leaves, bundles of scenes): the next input
// starts from the same world.
class FuzzObjectSweep
{
public:
  FuzzObjectSweep();
  ~FuzzObjectSweep();

private:
  std::vector<int> m_Before;
};

// A small random source for chunk sizes: the input holds its seed.
class FuzzRandom
{
public:
  explicit FuzzRandom(uint32_t seed) : m_State(seed * 2654435761u + 0x9E3779B9u) {}
  uint32_t Next()
  {
    m_State ^= m_State << 13;
    m_State ^= m_State >> 17;
    m_State ^= m_State << 5;
    return m_State;
  }
  // 1 to at most 16, 4096 or 300000, each a third of the time.
  size_t ChunkSize()
  {
    static const uint32_t kLimits[] = {16, 4096, 300000};
    uint32_t limit = kLimits[Next() % 3];
    return 1 + Next() % limit;
  }

private:
  uint32_t m_State;
};
