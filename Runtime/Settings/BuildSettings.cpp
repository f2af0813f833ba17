#include "Runtime/Settings/BuildSettings.h"
#include <algorithm>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

IMPLEMENT_ENGINE_CLASS(BuildSettings, nullptr, nullptr)

namespace
{
  const char* const kBuildOptionNames[BuildSettings::kBuildOptionCount] = {
    "buildOption1", "buildOption2", "buildOption3", "buildOption4",
    "buildOption5", "buildOption6", "buildOption7", "buildOption8",
  };

  bool ClassHashLess(const BuildSettings::ClassHash& a, const BuildSettings::ClassHash& b)
  {
    return a.classID < b.classID;
  }
}

BuildSettings::BuildSettings(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind)
  , m_EnableDynamicBatching(true)
  , m_IsDebugBuild(true)
  , m_Version(MakeEngineString("1.6.0"))
{
  for (bool& option : m_BuildOptions)
    option = false;
  m_VersionNumber = VersionTextToNumber(m_Version);
}

BuildSettings::~BuildSettings()
{
}

void BuildSettings::SetVersion(const EngineString& version)
{
  m_Version = version;
  m_VersionNumber = VersionTextToNumber(m_Version);
}

void BuildSettings::Awake(AwakeReason)
{
  m_LevelPathNames = m_Levels;
  if (!m_LevelPathNames.empty())
  {
    // Level 0 lives in mainData, level n in the file "level<n-1>".
    m_LevelPathNames[0] = MakeEngineString("mainData");
    for (size_t i = 1; i < m_LevelPathNames.size(); ++i)
      m_LevelPathNames[i] = FormatToString("level%d", int(i) - 1);
  }
  else
  {
    m_LevelPathNames.push_back(MakeEngineString("mainData"));
    m_Levels.push_back(EngineString());
  }
  m_VersionNumber = VersionTextToNumber(m_Version);
  // Looked up by binary search; stored data is not trusted to be in order.
  if (!std::is_sorted(m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(), ClassHashLess))
    std::stable_sort(m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(), ClassHashLess);
}

EngineString BuildSettings::GetLevelPathName(int index) const
{
  if (index < 0 || size_t(index) >= m_LevelPathNames.size())
    return EngineString();
  return m_LevelPathNames[size_t(index)];
}

EngineString BuildSettings::GetLevelName(int index) const
{
  if (index < 0 || size_t(index) >= m_Levels.size())
    return EngineString();
  return StripExtension(PathLeafName(m_Levels[size_t(index)]));
}

int BuildSettings::GetLevelIndexByName(const EngineString& name) const
{
  for (size_t i = 0; i < m_Levels.size(); ++i)
    if (CompareIgnoringCase(StripExtension(PathLeafName(m_Levels[i])), name) == 0)
      return int(i);
  return -1;
}

UInt32 BuildSettings::GetClassHash(int classID) const
{
  ClassHash key;
  key.classID = classID;
  auto it = std::lower_bound(m_RuntimeClassHashes.begin(), m_RuntimeClassHashes.end(), key, ClassHashLess);
  return it != m_RuntimeClassHashes.end() && it->classID == classID ? it->hash : 0;
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.DeclareVersion(2);
  transfer.Transfer(m_Levels, "levels");
  for (int i = 0; i < kBuildOptionCount; ++i)
    transfer.Transfer(m_BuildOptions[i], kBuildOptionNames[i]);
  transfer.Transfer(m_EnableDynamicBatching, "enableDynamicBatching");
  transfer.Transfer(m_IsDebugBuild, "isDebugBuild");
  transfer.AlignTo4();
  transfer.Transfer(m_Version, "m_Version");
  transfer.Transfer(m_BuildTag, "m_BuildTag");
  transfer.TransferWithTypeString(m_RuntimeClassHashes, "runtimeClassHashes", "map");
  if constexpr (TransferFunction::kIsReading)
    m_VersionNumber = VersionTextToNumber(m_Version);
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

BuildSettings* GetBuildSettings()
{
  Object* manager = GetManagerBySlot(kBuildSettingsManager);
  if (manager == nullptr || manager->GetClassID() != BuildSettings::kClassID)
    return nullptr;
  return static_cast<BuildSettings*>(manager);
}
