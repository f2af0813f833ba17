#pragma once
// Errors found while a shader's programs were made; kept with the shader.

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
  };

  void Add(const EngineString& message, int line, bool warning, int api)
  {
    m_Entries.push_back(Entry{message, line, warning, api});
  }
  bool HasErrors() const { return !m_Entries.empty(); }
  const std::vector<Entry, STLAllocator<Entry> >& GetEntries() const { return m_Entries; }
  void Clear() { m_Entries.clear(); }

private:
  std::vector<Entry, STLAllocator<Entry> > m_Entries;
};
