#pragma once
// A shader property named by an int id, so renderers never compare names per frame.
// Built-in names keep their built-in index with the kind in the top bits; any other
// name gets the next id of a counter from 0. The same name always gives the same id,
// whichever thread asks (loading threads read material property names too).

class FastPropertyName
{
public:
  enum
  {
    kBuiltinVectorMask = 0x40000000,
    kBuiltinMatrixMask = 0x80000000,
    kBuiltinTextureMask = 0xC0000000,
    kBuiltinKindMask = 0xC0000000
  };

  constexpr FastPropertyName() : index(-1) {}
  explicit FastPropertyName(const char* name) : index(-1) { Init(name); }

  // Sets the id from the name (null or empty: -1); callable before main.
  void Init(const char* name);
  // The name behind the id; "<noninit>" for -1 and for ids never handed out.
  const char* GetName() const;
  bool IsValid() const { return index != -1; }
  bool IsBuiltin() const { return index != -1 && (index & kBuiltinKindMask) != 0; }

  bool operator==(const FastPropertyName& o) const { return index == o.index; }
  bool operator!=(const FastPropertyName& o) const { return index != o.index; }

  int index;
};

// Number of ids handed out to names that are not built in.
int GetFastPropertyNameCount();
// Changes whenever the name table is released: ids remembered from before are void.
unsigned GetFastPropertyNameGeneration();
