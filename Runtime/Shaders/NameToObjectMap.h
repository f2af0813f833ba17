#pragma once
// Shader assets by name, as the shader name map (ScriptMapper) stores them: the
// stored container maps each shader reference to its name; a second container,
// rebuilt after every read, finds the references of a name.

#include <map>
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/EngineString.h"

class Object;

// "PPtr<Shader>", built once and kept for the process.
const char* GetPPtrShaderTypeName();

// A stored shader reference: its instance ID, ordered as a signed 32-bit number.
struct ShaderReference
{
  SInt32 instanceID = 0;
  bool operator<(const ShaderReference& other) const { return instanceID < other.instanceID; }
};

template<>
struct SerializeTraits<ShaderReference>
{
  static const char* GetTypeString(const ShaderReference*) { return GetPPtrShaderTypeName(); }
  template<class TransferFunction>
  static void Transfer(ShaderReference& data, TransferFunction& transfer) { transfer.TransferPPtrInstanceID(data.instanceID); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};

class NameToObjectMap
{
public:
  typedef std::map<ShaderReference, EngineString, std::less<ShaderReference>, STLAllocator<std::pair<const ShaderReference, EngineString> > > ObjectToName;
  typedef std::multimap<EngineString, SInt32, std::less<EngineString>, STLAllocator<std::pair<const EngineString, SInt32> > > NameToObject;

  static const char* GetTypeString() { return "NameToObjectMap"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);

  // Adds a shader under a name; a shader already present keeps its first name.
  void Add(SInt32 instanceID, const EngineString& name);
  // The shader of that name: over the entries of the name in order, the last one
  // that resolves, except that one made hidden and unsaved at run time (hide
  // flags 1, 4 and 8) replaces no earlier hit. Null when none resolves.
  Object* FindObjectByName(const EngineString& name) const;
  // Forgets the shader under every name; true when it was stored.
  bool RemoveObject(SInt32 instanceID);

  const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

private:
  void RebuildNameToObject();

  ObjectToName m_ObjectToName;
  NameToObject m_NameToObject;
};
