/*
 * Builds a type tree by following transfer calls: EnterField makes a node and moves m_Current down
 * to it, LeaveField adds the finished node's size to its father and moves back up. The calls must
 * pair up, since m_Current is null before the root is entered and after it is left. A size of -1
 * spreads upwards, so a field holding an array varies too.
 */
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

TypeTreeGenerator::TypeTreeGenerator(TypeTree& root, TransferFlags flags, const void* objectAddress, size_t objectSize)
  : TransferBase(flags)
  , m_Root(root)
  , m_Current(nullptr)
  , m_ObjectAddress(static_cast<const UInt8*>(objectAddress))
  , m_ObjectSize(objectSize)
  , m_NextIndex(0)
{
}

void TypeTreeGenerator::EnterField(const char* name, const char* typeName, const void* address, TransferMetaFlags metaFlags)
{
  TypeTree* node;
  if (m_Current != nullptr)
  {
    node = &m_Current->AddChild();
    // A child takes on its father's flags, except the bit that only tells of the father's earlier
    // children.
    node->m_MetaFlag = (metaFlags | m_Current->m_MetaFlag) & ~UInt32(kAnyChildUsesAlignBytesFlag);
  }
  else
  {
    node = &m_Root;
    node->m_Father = nullptr;
    node->m_MetaFlag = metaFlags;
  }
  node->m_Type = typeName;
  node->m_Name = name;
  node->m_ByteSize = 0;

  // An ignored debug field uses up no number: if the middle one of three fields is such, the
  // indices run 0, -1, 1.
  if ((node->m_MetaFlag & kDebugPropertyMask) != 0 && (m_Flags & kIgnoreDebugPropertiesForIndex) != 0)
    node->m_Index = -1;
  else
    node->m_Index = m_NextIndex++;

  m_Current = node;

  const UInt8* field = static_cast<const UInt8*>(address);
  node->m_ByteOffset = -1;
  // The lower bound is tested before the subtraction; an address outside the object, such as a
  // local sample's, leaves -1.
  if (m_ObjectAddress != nullptr && field != nullptr && field >= m_ObjectAddress && size_t(field - m_ObjectAddress) < m_ObjectSize)
    node->m_ByteOffset = SInt32(field - m_ObjectAddress);
  node->m_DirectPtr = const_cast<void*>(address);
}

void TypeTreeGenerator::LeaveField()
{
  TypeTree* child = m_Current;
  TypeTree* father = child->m_Father;
  if (father == nullptr)
  {
    // Leaving the root: the tree is complete.
    m_Current = nullptr;
    return;
  }
  if (father->m_ByteSize == -1 || child->m_ByteSize == -1)
    father->m_ByteSize = -1;
  else
    father->m_ByteSize += child->m_ByteSize;
  if ((child->m_MetaFlag & kAnyChildUsesAlignBytesFlag) != 0)
    father->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
  m_Current = father;
}

void TypeTreeGenerator::EnterArray(const char* name, const char* typeName, const void* countAddress, TransferMetaFlags metaFlags)
{
  EnterField(name, typeName, nullptr, metaFlags);
  m_Current->m_IsArray = 1;
  EnterField("size", "SInt32", countAddress, kNoTransferFlags);
  m_Current->m_ByteSize = 4;
  LeaveField();
}

void TypeTreeGenerator::LeaveArray()
{
  // The count's 4 and one element's size were summed here; -1 replaces them before LeaveField
  // passes the size on.
  m_Current->m_ByteSize = -1;
  LeaveField();
}

void TypeTreeGenerator::AlignTo4()
{
  if (m_Current == nullptr || m_Current->m_Children.empty())
    return;
  m_Current->m_Children.back().m_MetaFlag |= kAlignBytesFlag;
  // LeaveField carries this bit up from here, level by level.
  m_Current->m_MetaFlag |= kAnyChildUsesAlignBytesFlag;
}

void TypeTreeGenerator::DeclareVersion(int version)
{
  if (m_Current != nullptr)
    m_Current->m_Version = version;
}

void TypeTreeGenerator::TransferBlobHeader(SInt32 size, const char* name, TransferMetaFlags metaFlags)
{
  EnterArray(name, "TypelessData", &size, metaFlags);
  EnterField("data", "UInt8", nullptr, metaFlags);
  m_Current->m_ByteSize = 1;
  LeaveField();
  LeaveArray();
  // After LeaveArray the last child is the array node, so that one gets the align bit, not its
  // bytes.
  AlignTo4();
}

void TypeTreeGenerator::TransferPPtrInstanceID(SInt32& instanceID)
{
  SInt32 fileID = 0, pathID = 0;
  TransferWithTypeString(fileID, "m_FileID", "SInt32", kHideInEditorMask);
  TransferWithTypeString(pathID, "m_PathID", "SInt32", kHideInEditorMask);
}
