#pragma once
// Messages of a shader's parse and build, kept with the shader: ordered by line and
// then by text, each (line, text) once.

#include <algorithm>
#include <vector>
#include "Runtime/Utilities/EngineString.h"

class ShaderErrors
{
public:
  struct Entry
  {
    EngineString message;
    int line;
    bool warning;
    int api;
    bool keep;   // survives ClearForParse
  };

  void Add(const EngineString& message, int line, bool warning, int api, bool keep = false)
  {
    auto before = [](const Entry& e, int l, const EngineString& m) { return e.line != l ? e.line < l : e.message < m; };
    auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), 0, [&](const Entry& e, int) { return before(e, line, message); });
    if (at != m_Entries.end() && at->line == line && at->message == message)
      return;
    m_Entries.insert(at, Entry{message, line, warning, api, keep});
  }
  // Warnings do not count.
  bool HasErrors() const
  {
    return std::any_of(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return !e.warning; });
  }
  const std::vector<Entry, STLAllocator<Entry> >& GetEntries() const { return m_Entries; }
  void Clear() { m_Entries.clear(); }
  // Drops every entry not marked to keep, so a parse starts empty.
  void ClearForParse()
  {
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return !e.keep; }), m_Entries.end());
  }

private:
  std::vector<Entry, STLAllocator<Entry> > m_Entries;
};
