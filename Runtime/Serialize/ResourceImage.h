#pragma once
// Side files of a serialized file whose bytes bulk-data fields point into.

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Serialize/SerializationTypes.h"

class ResourceImage
{
public:
  // pathOnly keeps the path for data that is streamed from the file later.
  ResourceImage(const EngineString& path, bool pathOnly);
  ~ResourceImage();

  UInt8* GetData() const { return m_Data; }
  SInt32 GetSize() const { return m_Size; }
  const EngineString& GetPath() const { return m_Path; }
  bool IsLoaded() const { return m_Data != nullptr; }
  // Whether [offset, offset + size) lies inside the loaded bytes.
  bool Contains(UInt64 offset, UInt64 size) const { return m_Data != nullptr && offset <= UInt64(m_Size) && size <= UInt64(m_Size) - offset; }

  ResourceImage(const ResourceImage&) = delete;
  ResourceImage& operator=(const ResourceImage&) = delete;

private:
  UInt8* m_Data;
  SInt32 m_Size;
  EngineString m_Path;
};

enum ResourceImageGroupIndex
{
  kResourceImageGPU = 0,       // "resG"
  kResourceImageDefault = 1,   // "res"
  kResourceImageStreamed = 2,  // "resS", path only
  kResourceImageCount = 3
};

// The three images beside one serialized file; an entry is null when its file does not exist.
struct ResourceImageSet
{
  ResourceImage* images[kResourceImageCount] = {nullptr, nullptr, nullptr};
};

// What a streamed field records instead of its bytes.
struct ResourceImageReference
{
  UInt32 offset = 0;
  UInt32 size = 0;
  EngineString path;
};
