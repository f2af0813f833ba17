// The script API's module table against what is registered: every listed member
// resolves, except the ones still waiting for their subsystem, which must not.
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include "Runtime/Export/BindingModules.h"
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
// Members of the listed classes whose engine side or managed class belongs to a
// subsystem that has not landed: none now. Bind one and take it off: the list only shrinks.
std::set<std::string> NotYetBound()
{
  return {};
}

// The counts are checked on three levels: names against their class, classes against their module
// and modules against the total. Adding or removing a member therefore means changing the class
// count, the module count and the 2160 below.
TEST(BindingModules, ThirtyFourModulesWhoseClassCountsAddUpToTheirEntries)
{
  ASSERT_EQ(GetBindingModuleCount(), 34);
  int total = 0;
  for (int i = 0; i < GetBindingModuleCount(); ++i)
  {
    const BindingModule& module = GetBindingModule(i);
    int sum = 0;
    for (int c = 0; c < module.classCount; ++c)
    {
      const BindingClassEntries& entries = module.classes[c];
      sum += entries.entryCount;
      // A class without a name list still adds its count to the sum; there are just no names to
      // check it against.
      if (entries.members == nullptr)
        continue;
      // The list carries no length and ends with a null pointer, so it is counted by walking it.
      // The prefix check in the loop catches a name that was put under the wrong class.
      int listed = 0;
      for (const char* const* member = entries.members; *member != nullptr; ++member, ++listed)
        EXPECT_EQ(std::strncmp(*member, entries.className, std::strlen(entries.className)), 0) << *member;
      EXPECT_EQ(listed, entries.entryCount) << entries.className;
    }
    EXPECT_EQ(sum, module.entryCount) << module.name;
    total += module.entryCount;
  }
  EXPECT_EQ(total, 2160);
  // The first, the last and one module between them pin the order of the table, so a reordering
  // shows even when the sums still agree.
  EXPECT_STREQ(GetBindingModule(0).name, "BaseClass");
  EXPECT_STREQ(GetBindingModule(6).name, "Math");
  EXPECT_STREQ(GetBindingModule(33).name, "Procedural material");
}

TEST(BindingModules, EveryListedMemberResolvesUnlessItWaitsForItsSubsystem)
{
  std::set<std::string> waiting = NotYetBound();
  int resolved = 0;
  for (int i = 0; i < GetBindingModuleCount(); ++i)
  {
    const BindingModule& module = GetBindingModule(i);
    for (int c = 0; c < module.classCount; ++c)
    {
      if (module.classes[c].members == nullptr)
        continue;
      for (const char* const* member = module.classes[c].members; *member != nullptr; ++member)
      {
        bool registered = FindRegisteredInternalCall(*member) != nullptr;
        // erase returns 1 only for a name on the waiting list and removes it, so the list is used
        // up while the tables are walked. Such a name must not resolve yet, and any other must.
        if (waiting.erase(*member) != 0)
          EXPECT_FALSE(registered) << *member << " is bound now: take it off the waiting list";
        else
        {
          EXPECT_TRUE(registered) << *member << " (" << module.name << ")";
          resolved += registered ? 1 : 0;
        }
      }
    }
  }
  // What is left was found in no module, for example a misspelt name. The first element is read
  // only when the check fails, and then the set is not empty.
  EXPECT_TRUE(waiting.empty()) << "waiting names no module lists: " << *waiting.begin();
  // With no name lists at all the loops would check nothing and pass, so at least one name must
  // have resolved.
  EXPECT_GT(resolved, 0);
}

TEST(BindingModules, NoSocialPlatformOrAndroidNameResolves)
{
  for (const InternalCallRecord* record = GetFirstInternalCallRecord(); record != nullptr; record = record->next)
  {
    std::string name = record->name;
    // rfind with position 0 can match only at the start of the name, so 0 means the name begins
    // with this prefix. The second prefix has no trailing dot and so covers AndroidJNIHelper too.
    EXPECT_NE(name.rfind("ZentuEngine.SocialPlatforms.", 0), 0u) << name;
    EXPECT_NE(name.rfind("ZentuEngine.AndroidJNI", 0), 0u) << name;
  }
  const char* const absent[] = {
    "ZentuEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName",
    "ZentuEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID",
    "ZentuEngine.AndroidJNI::AttachCurrentThread",
    "ZentuEngine.AndroidJNIHelper::get_debug",
  };
  // The walk above checks the records; this asks the lookup by name, which scripts' calls depend
  // on.
  for (const char* name : absent)
    EXPECT_EQ(FindRegisteredInternalCall(name), nullptr) << name;
}

TEST(BindingModules, NamesThatShareAWrapperShareOneFunction)
{
  const std::pair<const char*, const char*> shared[] = {
    {"ZentuEngine.Object::Destroy", "ZentuEngine.Object::DestroyObject"},
    {"ZentuEngine.Object::FindObjectsOfType", "ZentuEngine.Object::FindSceneObjectsOfType"},
    {"ZentuEngine.Transform::get_childCount", "ZentuEngine.Transform::GetChildCount"},
    {"ZentuEngine.Input::get_touchCount", "ZentuEngine.Input::get_accelerationEventCount"},
    {"ZentuEngine.Input::get_touchCount", "ZentuEngine.Input::mainGyroIndex_Internal"},
    {"ZentuEngine.Debug::Break", "ZentuEngine.Debug::DebugBreak"},
    {"ZentuEngine.GameObject::get_isStatic", "ZentuEngine.GameObject::get_isStaticBatchable"},
    {"ZentuEngine.Network::Internal_GetPlayer", "ZentuEngine.NetworkPlayer::Internal_GetPlayerIndex"},
    {"ZentuEngine.Network::GetLastPing", "ZentuEngine.Network::GetAveragePing"},
  };
  for (const auto& pair : shared)
  {
    const void* first = FindRegisteredInternalCall(pair.first);
    // Two names that are both missing would give null twice and compare equal, so the first is
    // checked for null before the pair is compared.
    EXPECT_NE(first, nullptr) << pair.first;
    EXPECT_EQ(first, FindRegisteredInternalCall(pair.second)) << pair.first << " / " << pair.second;
  }
}
}

// The other way: a class with a member list registers nothing the list lacks (a name
// registered under another spelling shows up here).
TEST(BindingModules, AListedClassRegistersOnlyItsListedMembers)
{
  // The first pass gathers the names and the classes that have a list, and the second holds each
  // registered name against them.
  std::set<std::string> listed;
  std::set<std::string> classes;
  for (int i = 0; i < GetBindingModuleCount(); ++i)
  {
    const BindingModule& module = GetBindingModule(i);
    for (int c = 0; c < module.classCount; ++c)
    {
      if (module.classes[c].members == nullptr)
        continue;
      // The separator is kept as part of the key so that only whole class names match:
      // "ZentuEngine.Network::" is not found for a member of "ZentuEngine.NetworkPlayer::".
      classes.insert(std::string(module.classes[c].className) + "::");
      for (const char* const* member = module.classes[c].members; *member != nullptr; ++member)
        listed.insert(*member);
    }
  }
  for (const InternalCallRecord* record = GetFirstInternalCallRecord(); record != nullptr; record = record->next)
  {
    std::string name = record->name;
    std::size_t separator = name.find("::");
    // For "ZentuEngine.Object::Destroy" the separator is at 18, and the first 20 characters give
    // the key "ZentuEngine.Object::". A class without a list is passed over, since nothing says
    // what it may register.
    if (separator == std::string::npos || classes.count(name.substr(0, separator + 2)) == 0)
      continue;
    // Holding a loaded level back: registered beside the module's five, which games use.
    if (name == "ZentuEngine.AsyncOperation::get_allowSceneActivation" || name == "ZentuEngine.AsyncOperation::set_allowSceneActivation")
      continue;
    EXPECT_TRUE(listed.count(name) != 0) << name << " is registered but not in its class's member list";
  }
}
