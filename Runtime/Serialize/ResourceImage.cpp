#include "Runtime/Serialize/ResourceImage.h"

#include <cstring>
#include "PlatformDependent/Win/File.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

ResourceImage::ResourceImage(const EngineString& path, bool pathOnly) : m_Data(nullptr), m_Size(0), m_Path(path)
{
  if (pathOnly)
    return;
  std::int64_t length = GetFileLength(path);
  // An empty side file is an empty image, not a failed one.
  bool complete = length == 0 && FileExists(path);
  if (length > 0 && length <= 0x7FFFFFFF)
  {
    m_Data = static_cast<UInt8*>(ENGINE_MALLOC_ALIGNED(kMemResource, size_t(length), 8));
    if (m_Data != nullptr)
    {
      m_Size = SInt32(length);
      // A failed read keeps what it has; the rest is zeros rather than stale memory.
      std::memset(m_Data, 0, size_t(length));
      complete = ReadFileRange(path, m_Data, 0, size_t(length));
    }
  }
  if (!complete)
    ErrorString("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
  if (m_Data != nullptr)
    ENGINE_FREE(kMemResource, m_Data);
}
