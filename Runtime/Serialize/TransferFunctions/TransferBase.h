#pragma once
// What every archive kind shares: the flag word it was made with.

#include "Runtime/Serialize/TransferFlags.h"

class TransferBase
{
public:
  explicit TransferBase(TransferFlags flags = 0) : m_Flags(flags) {}

  TransferFlags GetFlags() const { return m_Flags; }
  void SetFlags(TransferFlags flags) { m_Flags = flags; }
  bool IsSerializingForFile() const { return (m_Flags & kReadWriteFromSerializedFile) != 0; }
  // Hierarchy links are left out of copy/paste transfers.
  bool SkipsHierarchyLinks() const { return (m_Flags & kSerializeCopyPasteTransfer) != 0; }

protected:
  TransferFlags m_Flags;
};
