#pragma once
// One node per serialized field: the layout of a class as its transfer routine
// describes it, and as serialized files store it.

#include <list>
#include <vector>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Serialize/SerializationTypes.h"

class TypeTree
{
public:
  typedef std::list<TypeTree, STLAllocator<TypeTree, kMemTypeTree> > TypeTreeList;
  typedef TypeTreeList::iterator iterator;
  typedef TypeTreeList::const_iterator const_iterator;

  TypeTreeList m_Children;
  TypeTree* m_Father;
  EngineString m_Type;
  EngineString m_Name;
  SInt32 m_ByteSize;      // -1: varies
  SInt32 m_Index;         // pre-order number, or -1
  SInt32 m_IsArray;
  SInt32 m_Version;
  UInt32 m_MetaFlag;
  SInt32 m_ByteOffset;    // inside the described object, or -1
  void* m_DirectPtr;      // address transferred for this field

  TypeTree();
  TypeTree(const TypeTree& other);
  // Copies the subtree and the stored properties; father, offset and pointer stay.
  TypeTree& operator=(const TypeTree& other);

  // Appends a default node and returns it (its father set).
  TypeTree& AddChild();
  bool IsBasicDataType() const { return m_Children.empty() && m_ByteSize > 0; }

private:
  void CopyStoredProperties(const TypeTree& other);
};

// Structural equality as the loader needs it: byte size, names, version, the
// align bit of the meta flags and the children in order.
bool IsTypeTreeEqual(const TypeTree& lhs, const TypeTree& rhs);
inline bool operator==(const TypeTree& lhs, const TypeTree& rhs) { return IsTypeTreeEqual(lhs, rhs); }
inline bool operator!=(const TypeTree& lhs, const TypeTree& rhs) { return !IsTypeTreeEqual(lhs, rhs); }

// Dotted path of field names below root ("m_LocalPosition.x"); null when a part matches nothing.
const TypeTree* FindTypeTreeByPath(const TypeTree& root, const char* path);

// Stored encoding of a node (file format versions 0 and 2 to 9). Reading advances
// iterator; it never reads at or past end. On a malformed node it logs
// "Fatal error while reading file. Header is invalid!" and returns false.
bool ReadTypeTree(TypeTree& node, const UInt8*& iterator, const UInt8* end, int version, bool swapEndian);

typedef std::vector<UInt8, STLAllocator<UInt8> > TypeTreeByteBuffer;
// Appends the stored encoding of the subtree.
void WriteTypeTree(const TypeTree& node, TypeTreeByteBuffer& out, int version, bool swapEndian);

// Readable dump for diagnostics, one node per line.
EngineString TypeTreeToString(const TypeTree& node);
