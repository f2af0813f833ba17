#pragma once
// Opening asset bundles: an uncompressed bundle file on disk ("ZentuRaw"), or the
// decoded content of a web stream (a download or bytes in memory). Each packed
// file is mounted as a stream of the persistent manager; the bundle's AssetBundle
// object is found in the first one (or made for a bundle of streamed scenes) and
// its class and script versions are checked against the running player.
// Main thread. Every failure is logged and answers null with nothing mounted.

#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Utilities/EngineString.h"

class WWW;
class ZentuWebStream;

// What the player knows of a script a bundle uses: its serialization hash and
// full class name. Installed by the scripting host; without it no script is
// known, so no script fails the check.
class AssetBundleScriptLookup
{
public:
  virtual ~AssetBundleScriptLookup() {}
  // False when the player has no such script.
  virtual bool FindScript(const AssetBundleScriptInfo& info, UInt32& propertiesHash, EngineString& fullClassName) const = 0;
};
// Returns what was installed before.
const AssetBundleScriptLookup* SetAssetBundleScriptLookup(const AssetBundleScriptLookup* lookup);

// Largest header and directory an uncompressed bundle file may state; a file
// that states more is refused before anything of that size is made.
constexpr UInt64 kMaximumAssetBundleHeaderSize = 16u << 20;
constexpr UInt64 kMaximumAssetBundleDirectorySize = 64u << 20;

// The header fields the file reader uses.
struct AssetBundleFileHeader
{
  UInt32 headerSize = 0;
  UInt32 levelCount = 0;
  UInt32 directorySize = 0;
};

// Reads the directory at the start of a bundle's data: a count, then per entry a
// zero-terminated name, the offset from the data's start and the size (both
// big-endian). Entries must lie inside the dataSize bytes that follow the data's
// start at dataStart. False on any entry that does not fit.
bool ReadAssetBundleDirectory(const UInt8* bytes, size_t length, UInt64 dataStart, UInt64 dataSize, AssetBundleFileList& out);

AssetBundle* LoadAssetBundleFromFile(const EngineString& path);
// name is used in messages only.
AssetBundle* ExtractAssetBundle(ZentuWebStream* stream, const EngineString& name);
AssetBundle* GetAssetBundleOfWWW(WWW& www);
// The AssetBundle object at local ID 1 (or else 2) of the stream, or null.
AssetBundle* FindAssetBundleInFile(const EngineString& streamName);

// Each logs a warning per mismatch and answers false when any was found.
bool CheckClassCompatibility(AssetBundle& bundle);
bool CheckScriptCompatibility(AssetBundle& bundle);

// Whether a packed file's name marks the first file of a bundle.
bool IsAssetBundleFirstFileName(const EngineString& name);
