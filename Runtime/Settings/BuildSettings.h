#pragma once
// The build the data folder belongs to (manager slot 11): its levels, the
// engine version that made the data, build options and per-class hashes used
// to check asset bundles. Read-only at run time.

#include <vector>
#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Utilities/EngineString.h"

class BuildSettings : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(BuildSettings, GlobalGameManager, 141)
  DECLARE_OBJECT_SERIALIZE()
public:
  typedef std::vector<EngineString, STLAllocator<EngineString, kMemDefault> > Strings;

  // One row of the class hash table, stored as a "pair".
  struct ClassHash
  {
    SInt32 classID = 0;
    UInt32 hash = 0;
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
      transfer.Transfer(classID, "first");
      transfer.TransferWithTypeString(hash, "second", "UInt32");
    }
  };
  typedef std::vector<ClassHash, STLAllocator<ClassHash, kMemDefault> > ClassHashes;

  enum { kBuildOptionCount = 8 };

  BuildSettings(MemoryLabel label, CreationKind kind);
  ~BuildSettings() override;

  void Awake(AwakeReason reason) override;

  // Empty text for an index outside the list.
  EngineString GetLevelPathName(int index) const;
  EngineString GetLevelName(int index) const;
  // The first level whose name (file name without extension) matches, ignoring case; -1 when none.
  int GetLevelIndexByName(const EngineString& name) const;
  int GetLevelCount() const { return int(m_Levels.size()); }
  // 0 when the class is not listed.
  UInt32 GetClassHash(int classID) const;
  int GetVersionNumber() const { return m_VersionNumber; }
  const EngineString& GetVersion() const { return m_Version; }
  bool GetEnableDynamicBatching() const { return m_EnableDynamicBatching; }
  bool IsDebugBuild() const { return m_IsDebugBuild; }
  bool GetBuildOption(int index) const { return m_BuildOptions[index]; }

  // For building fixtures and tools.
  Strings& GetLevels() { return m_Levels; }
  ClassHashes& GetClassHashes() { return m_RuntimeClassHashes; }
  void SetVersion(const EngineString& version);
  void SetIsDebugBuild(bool debug) { m_IsDebugBuild = debug; }
  void SetEnableDynamicBatching(bool enable) { m_EnableDynamicBatching = enable; }

private:
  Strings m_Levels;
  Strings m_LevelPathNames;
  ClassHashes m_RuntimeClassHashes;
  bool m_BuildOptions[kBuildOptionCount];
  bool m_EnableDynamicBatching;
  bool m_IsDebugBuild;
  EngineString m_BuildTag;
  int m_VersionNumber;
  EngineString m_Version;
};

// The manager of slot 11, or null before the preload.
BuildSettings* GetBuildSettings();
