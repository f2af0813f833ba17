#include "Platform/StackWalk/SymbolLookup.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <elfutils/libdwfl.h>
#include <gelf.h>
#include <unistd.h>

struct SymbolLookup::State
{
  Dwfl_Callbacks callbacks = {};
  char* searchPath = nullptr;   // the callbacks point at it
  Dwfl* dwfl = nullptr;
};

namespace
{
bool HasFullSymbolTable(Dwfl_Module* module)
{
  GElf_Addr bias = 0;
  Elf* elf = dwfl_module_getelf(module, &bias);
  if (elf == nullptr)
    return false;
  for (Elf_Scn* section = elf_nextscn(elf, nullptr); section != nullptr; section = elf_nextscn(elf, section))
  {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) != nullptr && header.sh_type == SHT_SYMTAB)
      return true;
  }
  return false;
}

int CollectModule(Dwfl_Module* module, void**, const char* name, Dwarf_Addr start, void* arg)
{
  SymbolModule entry;
  entry.imagePath = name != nullptr ? name : "";
  size_t slash = entry.imagePath.rfind('/');
  entry.name = slash == std::string::npos ? entry.imagePath : entry.imagePath.substr(slash + 1);
  Dwarf_Addr end = start;
  dwfl_module_info(module, nullptr, nullptr, &end, nullptr, nullptr, nullptr, nullptr);
  entry.base = start;
  entry.size = end > start ? end - start : 0;
  Dwarf_Addr bias = 0;
  if (dwfl_module_getdwarf(module, &bias) != nullptr)
    entry.kind = kSymbolsDebugInfo;
  else if (HasFullSymbolTable(module))
    entry.kind = kSymbolsTable;
  else if (dwfl_module_getsymtab(module) > 0)
    entry.kind = kSymbolsExported;
  const char* mainFile = nullptr;
  const char* debugFile = nullptr;
  dwfl_module_info(module, nullptr, nullptr, nullptr, nullptr, nullptr, &mainFile, &debugFile);
  if (debugFile != nullptr && (mainFile == nullptr || strcmp(debugFile, mainFile) != 0))
    entry.debugFile = debugFile;
  static_cast<std::vector<SymbolModule>*>(arg)->push_back(entry);
  return DWARF_CB_OK;
}
}

SymbolLookup* SymbolLookup::Open(const std::string& searchPath, int& error)
{
  error = 0;
  State* state = new State();
  // "-" first: separate debug files are taken without their checksum being recomputed.
  std::string path = "-:.debug:/usr/lib/debug";
  if (!searchPath.empty())
    path = "-:" + searchPath + ":.debug:/usr/lib/debug";
  state->searchPath = strdup(path.c_str());
  state->callbacks.find_elf = dwfl_linux_proc_find_elf;
  state->callbacks.find_debuginfo = dwfl_standard_find_debuginfo;
  state->callbacks.debuginfo_path = &state->searchPath;
  state->dwfl = dwfl_begin(&state->callbacks);
  if (state->dwfl == nullptr)
  {
    error = dwfl_errno();
    free(state->searchPath);
    delete state;
    return nullptr;
  }
  dwfl_report_begin(state->dwfl);
  int reported = dwfl_linux_proc_report(state->dwfl, getpid());
  dwfl_report_end(state->dwfl, nullptr, nullptr);
  if (reported != 0)
  {
    error = reported > 0 ? reported : dwfl_errno();
    dwfl_end(state->dwfl);
    free(state->searchPath);
    delete state;
    return nullptr;
  }
  SymbolLookup* lookup = new SymbolLookup();
  lookup->m_State = state;
  dwfl_getmodules(state->dwfl, CollectModule, &lookup->m_Modules, 0);
  std::sort(lookup->m_Modules.begin(), lookup->m_Modules.end(),
            [](const SymbolModule& a, const SymbolModule& b) { return a.base < b.base; });
  return lookup;
}

SymbolLookup::~SymbolLookup()
{
  if (m_State != nullptr)
  {
    dwfl_end(m_State->dwfl);
    free(m_State->searchPath);
    delete m_State;
  }
}

bool SymbolLookup::FindSymbol(uint64_t address, std::string& name, uint64_t& offset, int& error) const
{
  error = 0;
  Dwfl_Module* module = dwfl_addrmodule(m_State->dwfl, address);
  if (module == nullptr)
  {
    error = dwfl_errno();
    return false;
  }
  GElf_Off symbolOffset = 0;
  GElf_Sym symbol;
  const char* found = dwfl_module_addrinfo(module, address, &symbolOffset, &symbol, nullptr, nullptr, nullptr);
  if (found == nullptr)
  {
    error = dwfl_errno();
    return false;
  }
  name = found;
  offset = symbolOffset;
  return true;
}

bool SymbolLookup::FindLine(uint64_t address, std::string& file, int& line, int& error) const
{
  error = 0;
  Dwfl_Line* found = dwfl_getsrc(m_State->dwfl, address);
  const char* source = found != nullptr ? dwfl_lineinfo(found, nullptr, &line, nullptr, nullptr, nullptr) : nullptr;
  if (source == nullptr)
  {
    error = dwfl_errno();
    return false;
  }
  file = source;
  return true;
}

const SymbolModule* SymbolLookup::FindModule(uint64_t address) const
{
  for (const SymbolModule& module : m_Modules)
    if (address >= module.base && address - module.base < module.size)
      return &module;
  return nullptr;
}

std::string SymbolLookup::Demangle(const std::string& name)
{
  int status = 0;
  char* text = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status);
  std::string result = status == 0 && text != nullptr ? text : "";
  free(text);
  return result;
}

std::string SymbolLookup::DemangleNameOnly(const std::string& name)
{
  std::string full = Demangle(name);
  if (full.empty())
    return full;
  // Cut the parameter list (the last top-level "(...)") and what follows it.
  int depth = 0;
  size_t open = std::string::npos;
  for (size_t i = full.size(); i-- > 0;)
  {
    char c = full[i];
    if (c == ')' || c == '>' || c == ']')
      ++depth;
    else if (c == '(' || c == '<' || c == '[')
    {
      if (--depth == 0 && c == '(')
      {
        open = i;
        break;
      }
    }
  }
  std::string named = open != std::string::npos && open > 0 ? full.substr(0, open) : full;
  // A return type (function templates carry one) ends at the last top-level blank.
  depth = 0;
  for (size_t i = named.size(); i-- > 0;)
  {
    char c = named[i];
    if (c == '>' || c == ')')
      ++depth;
    else if (c == '<' || c == '(')
      --depth;
    else if (c == ' ' && depth == 0)
      return named.substr(i + 1);
  }
  return named;
}
