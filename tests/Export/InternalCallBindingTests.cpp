#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include "Runtime/Mono/Binding/InternalCalls.h"

namespace
{
// Every internal call ZentuEngine.dll declares, as the lister prints them.
bool ReadDeclaredCalls(std::set<std::string>& out, std::string& error)
{
  const std::string command = std::string("'") + ENGINE_TEST_MONO_EXECUTABLE + "' '" + ENGINE_TEST_INTERNAL_CALL_LISTER +
                              "' '" + ENGINE_TEST_ENGINE_ASSEMBLY + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
  {
    error = "cannot run " + command;
    return false;
  }
  std::string line;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
  {
    line += buffer;
    if (!line.empty() && line.back() == '\n')
    {
      line.pop_back();
      out.insert(line);
      line.clear();
    }
  }
  if (!line.empty())
    out.insert(line);
  const int status = pclose(pipe);
  if (status != 0)
  {
    error = "the lister failed (" + std::to_string(status) + "): " + (out.empty() ? std::string() : *out.begin());
    return false;
  }
  return true;
}

std::string Join(const std::set<std::string>& names)
{
  std::string text;
  for (const std::string& name : names)
    text += "\n  " + name;
  return text;
}
}

// A declared call without a native side raises MissingMethodException when a script
// reaches it; a registered one nothing declares is a binding whose C# side is gone
// or misspelt. Both ways are listed by name, and so are public calls with a struct result.
TEST(InternalCallBindings, EveryDeclaredCallIsRegisteredAndEveryRegisteredOneDeclared)
{
  std::set<std::string> lines;
  std::string error;
  ASSERT_TRUE(ReadDeclaredCalls(lines, error)) << error;
  std::set<std::string> declared;
  std::map<std::string, std::set<int> > declaredArities;
  // Called through reflection, a public call that returns a struct has its result written
  // where the runtime's invoke wrapper does not look for it: the public member is managed
  // code over a private call that writes through an out parameter.
  std::set<std::string> publicStructResults;
  for (const std::string& line : lines)
  {
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << "the lister printed no parameter count: " << line;
    const std::size_t secondTab = line.find('\t', tab + 1);
    ASSERT_NE(secondTab, std::string::npos) << "the lister printed no result kind: " << line;
    const std::string name = line.substr(0, tab);
    declared.insert(name);
    declaredArities[name].insert(std::stoi(line.substr(tab + 1, secondTab - tab - 1)));
    if (line.substr(secondTab + 1) == "struct")
      publicStructResults.insert(name);
  }
  ASSERT_GT(declared.size(), 100u) << "the lister found too few calls to be reading the engine assembly";

  // The engine's calls; the tests register a few of their own for their scripts.
  std::set<std::string> registered;
  std::set<std::string> mismatched;
  for (const InternalCallRecord* record = GetFirstInternalCallRecord(); record != nullptr; record = record->next)
    if (std::string(record->name).rfind("ZentuEngine.", 0) == 0 || std::string(record->name).rfind("ZentuEngineInternal.", 0) == 0)
    {
      EXPECT_TRUE(registered.insert(record->name).second) << "registered twice: " << record->name;
      // The runtime passes the managed arguments as they are declared: a native side
      // taking other parameters reads garbage. One taking none ignores them (the shared
      // do-nothing stubs).
      auto arities = declaredArities.find(record->name);
      if (record->arity > 0 && arities != declaredArities.end())
        for (int arity : arities->second)
          if (arity != record->arity)
            mismatched.insert(std::string(record->name) + " declares " + std::to_string(arity) + " parameters, the native side takes " +
                              std::to_string(record->arity));
      // One home: Runtime/Export/<Class>Bindings.cpp (the build may name it from its own folder).
      std::string file = record->file;
      while (file.rfind("../", 0) == 0)
        file.erase(0, 3);
      EXPECT_EQ(file.rfind("Runtime/Export/", 0), 0u) << record->name << " is registered in " << record->file;
    }

  std::set<std::string> unregistered;
  for (const std::string& name : declared)
    if (registered.count(name) == 0)
      unregistered.insert(name);
  std::set<std::string> undeclared;
  for (const std::string& name : registered)
    if (declared.count(name) == 0)
      undeclared.insert(name);
  EXPECT_TRUE(unregistered.empty()) << "declared in ZentuEngine.dll, never registered:" << Join(unregistered);
  EXPECT_TRUE(undeclared.empty()) << "registered, declared by no managed class:" << Join(undeclared);
  EXPECT_TRUE(mismatched.empty()) << "parameter counts that differ:" << Join(mismatched);
  EXPECT_TRUE(publicStructResults.empty()) << "public internal calls that return a struct:" << Join(publicStructResults);
}
