#pragma once
// The flag word an archive is made with (TransferInstructionFlags) and the flag
// word given with every field (TransferMetaFlags).

#include "Runtime/Serialize/SerializationTypes.h"

typedef UInt32 TransferFlags;

enum TransferInstructionFlags : UInt32
{
  kNoTransferInstructionFlags = 0,
  // References are stored as (file ID, path ID) pairs and converted to instance IDs.
  kReadWriteFromSerializedFile = 0x1,
  // TypeTreeGenerator: nodes with meta flag 0x1000 get no index.
  kIgnoreDebugPropertiesForIndex = 0x20,
  kLoadAndUnloadAssetsDuringBuild = 0x100,   // the object comes from a serialized file
  kSwapEndianess = 0x200,                    // stored data is big-endian (safe read)
  kBuildPlayerOnlySerializeBuildProperties = 0x2000,  // comparison-only type tree / collector walk
  kPerformUnloadDependencyTracking = 0x2000,
  kSerializeCopyPasteTransfer = 0x4000,      // leave out the hierarchy links
  kThreadedSerialization = 0x800000,         // read on the loading thread
  kIsBuiltinResourcesFile = 0x1000000,       // objects read get every hide flag
  kUnusedAssetCollectorWalk = 0x2000000
};

// Meta flags travel as plain words: class routines combine them freely (0x10041).
typedef UInt32 TransferMetaFlags;

enum : UInt32
{
  kNoTransferFlags = 0,
  kHideInEditorMask = 0x1,
  kNotEditableMask = 0x10,
  kStrongPPtrMask = 0x40,          // the reference owns its target
  kTreatIntegerValueAsBoolean = 0x100,
  kEditorDisplaysCharacterMap = 0x800,
  kDebugPropertyMask = 0x1000,
  kAlignBytesFlag = 0x4000,        // the stream is padded to 4 after this field
  kAnyChildUsesAlignBytesFlag = 0x8000,
  kIgnoreWithInspectorUndoMask = 0x10000,
  kPerCharacterKerningMask = 0x40000,
  kTransferAsArrayEntryNameInMetaFiles = 0x200000,  // a plain tuple of floats
  kGenerateBitwiseDifferences = 0x400001            // masks
};

