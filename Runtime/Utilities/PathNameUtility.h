#pragma once
// Path text operations. Engine paths are UTF-8 with '/' as the separator.
#include "Runtime/Utilities/EngineString.h"

void ConvertBackslashesToSlashes(EngineString& path);
void ConvertSlashesToBackslashes(EngineString& path);

EngineString AppendExtension(const EngineString& path, const EngineString& extension);
EngineString GetPathExtension(const EngineString& path);
EngineString StripExtension(const EngineString& path);
// The text before the last '/' ("a/b/" gives "a/b"); empty when there is no '/'
// or the only one is the first character ("/x").
EngineString ParentPathOf(const EngineString& path);
EngineString PathLeafName(const EngineString& path);

void JoinPathWithSeparator(const EngineString& base, const EngineString& name, char separator, EngineString& out);
EngineString JoinPath(const EngineString& base, const EngineString& name);

// True when path is folder or lies below it (ASCII case ignored); an empty folder
// holds everything, "/" every absolute path, and a trailing '/' changes nothing.
bool IsPathInsideFolder(const EngineString& path, const EngineString& folder);
