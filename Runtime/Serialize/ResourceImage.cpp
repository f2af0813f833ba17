#include "Runtime/Serialize/ResourceImage.h"

#include <cstdio>
#include <cstring>
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

ResourceImage::ResourceImage(const EngineString& path, bool pathOnly) : m_Data(nullptr), m_Size(0), m_Path(path)
{
  if (pathOnly)
    return;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  long length = -1;
  if (file != nullptr && std::fseek(file, 0, SEEK_END) == 0)
    length = std::ftell(file);
  if (length > 0x7FFFFFFFL)
    length = -1;
  size_t got = 0;
  if (length > 0)
  {
    m_Data = static_cast<UInt8*>(ENGINE_MALLOC_ALIGNED(kMemResource, size_t(length), 8));
    if (m_Data != nullptr)
    {
      m_Size = SInt32(length);
      if (std::fseek(file, 0, SEEK_SET) == 0)
        got = std::fread(m_Data, 1, size_t(length), file);
      if (got < size_t(length))
        std::memset(m_Data + got, 0, size_t(length) - got);
    }
  }
  if (file != nullptr)
    std::fclose(file);
  if (length < 0 || got != size_t(length < 0 ? 0 : length))
    ErrorString("Resource image couldn't be loaded completely");
}

ResourceImage::~ResourceImage()
{
  if (m_Data != nullptr)
    ENGINE_FREE(kMemResource, m_Data);
}
