/*
 * Finds a channel name by linear search in a table whose order fixes the channel numbers; null
 * gives -1.
 */
#include "Runtime/Shaders/ShaderChannelIndex.h"
#include "Runtime/Utilities/Word.h"

int GetShaderChannelIndex(const char* name)
{
  static const char* const kNames[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
  if (name == nullptr)
    return -1;
  for (int i = 0; i < 6; ++i)
    if (CompareIgnoringCase(name, kNames[i]) == 0)
      return i;
  return -1;
}
