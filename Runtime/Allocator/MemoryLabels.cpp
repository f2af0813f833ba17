/*
 * Expands one label list into both name tables, keeping names in ID order, and fills the global
 * array with each label's own ID.
 */
#include "Runtime/Allocator/MemoryLabels.h"

namespace
{
const char* const kBaseLabelNames[kMemBaseLabelCount] = {
#define ENGINE_LABEL_NAME(name) #name,
  ENGINE_BASE_MEMORY_LABELS(ENGINE_LABEL_NAME)
#undef ENGINE_LABEL_NAME
};

const char* const kTempLabelNames[kMemBaseLabelCount] = {
#define ENGINE_LABEL_TEMP_NAME(name) #name "Temp",
  ENGINE_BASE_MEMORY_LABELS(ENGINE_LABEL_TEMP_NAME)
#undef ENGINE_LABEL_TEMP_NAME
};
}

const char* GetMemoryLabelName(MemoryLabel label)
{
  if (label >= 0 && label < kMemBaseLabelCount)
    return kBaseLabelNames[label];
  if (label == kMemLabelSeperator)
    return "MemLabelSeperator";
  // STLTemp is 117, so 117 - 74 = 43 picks the entry built from STL.
  if (label > kMemLabelSeperator && label < kMemLabelCount)
    return kTempLabelNames[label - kMemTempLabelOffset];
  // Negative labels end up here too.
  return "Custom";
}

MemoryLabel g_MemoryLabelIDs[kMemLabelCount];

void InitializeMemoryLabelIDs()
{
  for (MemoryLabel i = 0; i < kMemBaseLabelCount; ++i)
  {
    g_MemoryLabelIDs[i] = i;
    g_MemoryLabelIDs[i + kMemTempLabelOffset] = i + kMemTempLabelOffset;
  }
  // The loop skips 73, the gap between base and temporary IDs.
  g_MemoryLabelIDs[kMemLabelSeperator] = kMemLabelSeperator;
}
