/*
 * Catches tests that leave process-wide state changed. Each check renders one global as text; a
 * listener takes the texts before a test, takes them again after it and records a line for each
 * difference. The lines are printed at once and become failures when the run ends. A static object
 * registers the checks below and hooks the listener and the environment into the test framework
 * during static initialisation.
 */
#include "Support/GlobalStateGuard.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <vector>

#include <filesystem>
#include <unistd.h>
#include "Platform/WinAPI/PlatformFaults.h"
#include "PlatformDependent/Win/File.h"
#include "Runtime/BaseClasses/InstanceIDMap.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Loading/LoadLevelOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
struct Check
{
  // The pointer is stored as given, so the text must last until the run ends, as a string literal
  // does.
  const char* name;
  GlobalStateSnapshot snapshot;
};

std::vector<Check>& Checks()
{
  // A local static is built on first use, so a static initialiser in another source file can
  // register a check before this file's own statics exist.
  static std::vector<Check> checks;
  return checks;
}

std::string LiveObjects()
{
  const InstanceIDMap* map = GetInstanceIDMap();
  if (map == nullptr)
    return "";
  std::vector<std::pair<int, const Object*>> live;
  map->ForEach([&](int id, const Object* object) { live.emplace_back(id, object); });
  // Sorted by ID, so the text depends on which objects live and not on the order the map is walked
  // in. A null entry shows class -1.
  std::sort(live.begin(), live.end());
  std::string text;
  for (const auto& [id, object] : live)
  {
    char entry[96];
    std::snprintf(entry, sizeof(entry), "%d(class %d) ", id, object != nullptr ? object->GetClassID() : -1);
    text += entry;
  }
  return text;
}

std::string ManagerSlots()
{
  std::string text;
  for (int slot = 0; slot < kManagerCount; ++slot)
  {
    char entry[48];
    // The address is part of the text, so swapping a manager for another in the same slot counts
    // as a change.
    std::snprintf(entry, sizeof(entry), "%d:%p ", slot, static_cast<void*>(GetManagerBySlot(ManagerSlot(slot))));
    text += entry;
  }
  return text;
}

std::string LogListeners() { return std::to_string(GetLogListenerCount()); }

std::string PersistentManager()
{
  char text[32];
  std::snprintf(text, sizeof(text), "%p", static_cast<void*>(GetPersistentManagerHooks()));
  return text;
}

std::string FaultHook()
{
  return GetPlatformFaultHook() != nullptr ? "installed" : "none";
}

// Both slots hold tables their installers keep alive: one left installed by a test
// points into that test's statics, or worse, its stack.
std::string LoadingHooks()
{
  char text[64];
  // Compares which tables are installed, by address; a change to the contents of the same table
  // doesn't show.
  std::snprintf(text, sizeof(text), "%p %p", static_cast<const void*>(&GetLoadingThreadScripting()),
    static_cast<const void*>(&GetLevelIntegrationFunctions()));
  return text;
}

std::string CurrentDirectories()
{
  std::error_code ignored;
  // The engine's directory and the process's are separate values, so both are recorded. The
  // error_code overload gives an empty path on failure instead of throwing.
  return std::string(GetEngineCurrentDirectory().c_str()) + " | " + std::filesystem::current_path(ignored).string();
}

std::string Environment()
{
  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  // Removing a variable and setting it again can move its entry, so the order is taken out of the
  // comparison.
  std::sort(entries.begin(), entries.end());
  std::string text;
  for (const std::string& entry : entries)
    text += entry + "; ";
  return text;
}

// Snapshots before each test, compares after it; the run fails at its end when
// any test changed a global, each offender and global named.
class GuardListener : public ::testing::EmptyTestEventListener
{
public:
  void OnTestStart(const ::testing::TestInfo&) override
  {
    // Taken afresh for each test, so a change that stays is reported against the test that made it
    // and not against those after it.
    m_Before.clear();
    for (const Check& check : Checks())
      m_Before.push_back(check.snapshot());
  }
  void OnTestEnd(const ::testing::TestInfo& info) override
  {
    // A check registered while the test ran has no earlier text to compare with; the second bound
    // leaves it out until the next test starts.
    for (size_t i = 0; i < Checks().size() && i < m_Before.size(); ++i)
    {
      std::string after = Checks()[i].snapshot();
      if (after == m_Before[i])
        continue;
      // Gives, for example, "Suite.Name changed log listeners: before [1] after [2]".
      std::string line = std::string(info.test_suite_name()) + "." + info.name() + " changed " + Checks()[i].name +
                         ": before [" + m_Before[i] + "] after [" + after + "]";
      std::fprintf(stderr, "Global state not restored: %s\n", line.c_str());
      Offenders().push_back(line);
    }
  }
  static std::vector<std::string>& Offenders()
  {
    static std::vector<std::string> offenders;
    return offenders;
  }

private:
  std::vector<std::string> m_Before;
};

class GuardEnvironment : public ::testing::Environment
{
public:
  // Runs after the last test, when the list is complete, so these failures count against the whole
  // run and not a single test.
  void TearDown() override
  {
    for (const std::string& line : GuardListener::Offenders())
      ADD_FAILURE() << "Global state not restored: " << line;
  }
};

struct InstallGuard
{
  // The test framework takes ownership of the listener and the environment made here, so neither
  // is deleted in this file.
  InstallGuard()
  {
    RegisterGlobalStateCheck("live objects", &LiveObjects);
    RegisterGlobalStateCheck("manager slots", &ManagerSlots);
    RegisterGlobalStateCheck("log listeners", &LogListeners);
    RegisterGlobalStateCheck("persistent manager hooks", &PersistentManager);
    RegisterGlobalStateCheck("platform fault hook", &FaultHook);
    RegisterGlobalStateCheck("loading hooks", &LoadingHooks);
    RegisterGlobalStateCheck("current directories", &CurrentDirectories);
    RegisterGlobalStateCheck("environment", &Environment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardListener);
    ::testing::AddGlobalTestEnvironment(new GuardEnvironment);
  }
} s_InstallGuard;
}

void RegisterGlobalStateCheck(const char* name, GlobalStateSnapshot snapshot)
{
  Checks().push_back({name, snapshot});
}
