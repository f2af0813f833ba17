/*
 * Treats paths purely as text and never touches the file system. The functions that split a path
 * search back for the last '/' or '.', so a path with backslashes has to go through
 * ConvertBackslashesToSlashes first. Only JoinPathWithSeparator lets the caller choose another
 * separator.
 */
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

void ConvertBackslashesToSlashes(EngineString& path)
{
  for (char& c : path)
    if (c == '\\')
      c = '/';
}

void ConvertSlashesToBackslashes(EngineString& path)
{
  for (char& c : path)
    if (c == '/')
      c = '\\';
}

EngineString AppendExtension(const EngineString& path, const EngineString& extension)
{
  // The dot is added below, so the extension comes without one: "a" and "txt" give "a.txt". An
  // empty extension adds no dot.
  if (extension.empty())
    return path;
  EngineString result;
  result.reserve(path.size() + 1 + extension.size());
  result += path;
  result += '.';
  result += extension;
  return result;
}

EngineString GetPathExtension(const EngineString& path)
{
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // A dot before the last slash belongs to a folder name: in "a.b/c" the dot is at 1 and the slash
  // at 3, so there is no extension.
  if (dot == EngineString::npos || (slash != EngineString::npos && slash > dot))
    return EngineString();
  return path.substr(dot + 1);
}

EngineString StripExtension(const EngineString& path)
{
  std::size_t slash = path.rfind('/');
  std::size_t dot = path.rfind('.');
  // The same test as in GetPathExtension, so both agree on where the extension starts. Only the
  // last one goes: "a.tar.gz" becomes "a.tar".
  if (dot == EngineString::npos || (slash != EngineString::npos && slash > dot))
    return path;
  return path.substr(0, dot);
}

EngineString ParentPathOf(const EngineString& path)
{
  // The text before the last '/': "a/b/" is "a/b", and "/x" has none.
  std::size_t slash = path.rfind('/');
  if (slash == EngineString::npos || slash == 0)
    return EngineString();
  return path.substr(0, slash);
}

EngineString PathLeafName(const EngineString& path)
{
  std::size_t slash = path.rfind('/');
  if (slash == EngineString::npos)
    return path;
  return path.substr(slash + 1);
}

void JoinPathWithSeparator(const EngineString& base, const EngineString& name, char separator, EngineString& out)
{
  if (base.empty())
  {
    out = name;
    return;
  }
  if (name.empty())
  {
    out = base;
    return;
  }
  // Built aside and swapped in at the end, so out may be the same string as base or name.
  EngineString result;
  result.reserve(base.size() + name.size() + 1);
  result += base;
  bool baseHas = base.back() == separator;
  bool nameHas = name.front() == separator;
  // Exactly one separator ends up at the joint: "a/" and "/b" give "a/b", skipping the first
  // character of name.
  if (baseHas && nameHas)
    result.append(name, 1, EngineString::npos);
  else
  {
    if (!baseHas && !nameHas)
      result += separator;
    result += name;
  }
  out.swap(result);
}

EngineString JoinPath(const EngineString& base, const EngineString& name)
{
  EngineString out;
  JoinPathWithSeparator(base, name, '/', out);
  return out;
}

bool IsPathInsideFolder(const EngineString& path, const EngineString& folder)
{
  std::size_t length = folder.size();
  while (length > 0 && folder[length - 1] == '/')
    --length;
  // Tests the folder as given, not the trimmed length: "/" also trims to 0 but means the root.
  if (folder.empty())
    return true;
  if (length == 0)
    return !path.empty() && path[0] == '/';   // the root holds every absolute path
  if (path.size() < length)
    return false;
  for (std::size_t i = 0; i < length; ++i)
    if (ToLowerASCII(path[i]) != ToLowerASCII(folder[i]))
      return false;
  // The match must end at a whole name: "ab/c" is not inside "a", because path[1] is 'b', while
  // "a/c" is.
  return path.size() == length || path[length] == '/';
}
