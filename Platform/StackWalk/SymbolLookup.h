#pragma once
// Symbols, source lines and modules of this process's addresses, from the modules'
// symbol tables and debug information (libdw), looked for along a search path.
#include <cstdint>
#include <string>
#include <vector>

// What a module carries for symbol look-up, best first.
enum SymbolKind
{
  kSymbolsNone,         // nothing: addresses only
  kSymbolsExported,     // the dynamic symbols only
  kSymbolsTable,        // a full symbol table
  kSymbolsDebugInfo,    // debug information: names, files and lines
};

struct SymbolModule
{
  std::string imagePath;     // the mapped file
  std::string name;          // its file name
  uint64_t base = 0;
  uint64_t size = 0;
  SymbolKind kind = kSymbolsNone;
  std::string debugFile;     // where the debug information was found ("" when in the image or none)
};

class SymbolLookup
{
public:
  // For the modules mapped into this process now. searchPath: folders for separate
  // debug files, ':'-separated (may be empty). Null when the library can't start;
  // error then holds its error number.
  static SymbolLookup* Open(const std::string& searchPath, int& error);
  ~SymbolLookup();
  SymbolLookup(const SymbolLookup&) = delete;
  SymbolLookup& operator=(const SymbolLookup&) = delete;

  const std::vector<SymbolModule>& Modules() const { return m_Modules; }

  // The symbol holding the address: its (mangled) name and the address's offset into it.
  bool FindSymbol(uint64_t address, std::string& name, uint64_t& offset, int& error) const;
  // The source line of the address.
  bool FindLine(uint64_t address, std::string& file, int& line, int& error) const;
  // The module holding the address, or null.
  const SymbolModule* FindModule(uint64_t address) const;

  // The name demangled in full ("ns::Type::Call(int) const"), or "" when it is no mangled name.
  static std::string Demangle(const std::string& name);
  // Only the name: no parameters, qualifiers or return type ("ns::Type::Call").
  static std::string DemangleNameOnly(const std::string& name);

private:
  SymbolLookup() = default;
  struct State;
  State* m_State = nullptr;
  std::vector<SymbolModule> m_Modules;
};
