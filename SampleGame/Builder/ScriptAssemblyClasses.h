#pragma once
// The script classes a game assembly defines, read from its metadata tables: every
// top-level class that derives, within the assembly, from the engine's MonoBehaviour or
// ScriptableObject. The build tool writes a script object for each, as a game's data
// holds one for every script class and not only for those its scenes name.
#include <string>
#include <vector>

struct ScriptClassName
{
  std::string nameSpace;
  std::string name;
};

// False with a reason when the file is no readable managed assembly.
bool ListScriptClasses(const std::vector<unsigned char>& assembly, std::vector<ScriptClassName>& classes, std::string& error);
bool ListScriptClassesInFile(const std::string& path, std::vector<ScriptClassName>& classes, std::string& error);
