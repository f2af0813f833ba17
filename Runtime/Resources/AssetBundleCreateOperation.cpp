#include "Runtime/Resources/AssetBundleCreateOperation.h"
#include "Runtime/Resources/AssetBundle.h"
#include "Runtime/Resources/AssetBundleUtility.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/WebStream/WebStreamHeader.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Allocator/MemoryManager.h"
#include <cstring>

namespace
{
  constexpr LogSite kIncompleteSite = {"AssetBundleUtility", 240};
  constexpr LogSite kParseErrorSite = {"AssetBundleUtility", 244};

  void FreeCopiedBytes(void* copy) { FreeWithLabel(copy, kMemFile); }
}

AssetBundleCreateOperation::AssetBundleCreateOperation(const UInt8* bytes, size_t length, ReleaseBytes* release, void* owner)
  : m_Stream(nullptr), m_AssetBundleInstanceID(0), m_Bytes(bytes), m_Length(length), m_Release(release), m_Owner(owner)
{
  SetPriority(0);
  WebStreamHeader header;
  int result = bytes != nullptr ? ParseWebStreamHeader(header, bytes, bytes + length) : int(kWebStreamHeaderNeedsMoreData);
  if (result != kWebStreamHeaderComplete)
  {
    if (result == kWebStreamHeaderNeedsMoreData)
      ENGINE_LOG_AT(kIncompleteSite, "Asset bundle is incomplete", kLogModeError, 0);
    else
      ENGINE_LOG_AT(kParseErrorSite, "Error parsing asset bundle", kLogModeError, 0);
    ReleaseSource();
    SetDone();
    return;
  }
  if (m_Release == nullptr)
  {
    // Without a first zero-fill: every byte is written by the copy.
    UInt8* copy = static_cast<UInt8*>(ENGINE_MALLOC(kMemFile, length));
    std::memcpy(copy, bytes, length);
    m_Bytes = copy;
    m_Release = &FreeCopiedBytes;
    m_Owner = copy;
  }
  m_Stream = new ZentuWebStream(nullptr, 0);
  m_Stream->SetDecompressionPriority(GetPreloadManager()->GetThreadPriority());
  m_Stream->AddRef();
}

AssetBundleCreateOperation::~AssetBundleCreateOperation()
{
  ReleaseSource();
  if (m_Stream != nullptr)
    m_Stream->Release();
}

void AssetBundleCreateOperation::ReleaseSource()
{
  if (m_Release != nullptr)
    m_Release(m_Owner);
  m_Release = nullptr;
  m_Owner = nullptr;
  m_Bytes = nullptr;
  m_Length = 0;
}

void AssetBundleCreateOperation::Perform()
{
  if (m_Stream == nullptr)
    return;
  // The stream reads the bytes where they lie and from now on owns their release:
  // a stored bundle's member files are read from them for as long as it is loaded.
  m_Stream->FeedWholeStream(m_Bytes, m_Length, m_Release, m_Owner);
  m_Release = nullptr;
  m_Owner = nullptr;
  m_Bytes = nullptr;
  m_Length = 0;
  m_Stream->WaitForDecompression();
}

void AssetBundleCreateOperation::IntegrateMainThread()
{
  if (m_Stream != nullptr)
    m_Stream->UpdateProgress();
  AssetBundle* bundle = m_Stream != nullptr ? ExtractAssetBundle(m_Stream, MakeEngineString("<unknown>")) : nullptr;
  m_AssetBundleInstanceID = bundle != nullptr ? bundle->GetInstanceID() : 0;
  // The bundle holds the stream as long as it needs it. Were the operation to keep
  // it, a refused stream's blocks would be freed by whoever drops the operation
  // last: often the preload queue, in the middle of a later frame.
  if (m_Stream != nullptr)
    m_Stream->Release();
  m_Stream = nullptr;
  SetDone();
}

float AssetBundleCreateOperation::GetProgress()
{
  if (m_Stream == nullptr || IsDone())
    return PreloadOperation::GetProgress();
  m_Stream->UpdateProgress();
  SetProgress(m_Stream->GetStartProgress());
  return PreloadOperation::GetProgress();
}

AssetBundleCreateOperation* CreateAssetBundleFromMemory(const UInt8* bytes, size_t length, AssetBundleCreateOperation::ReleaseBytes* release, void* owner)
{
  AssetBundleCreateOperation* operation = new AssetBundleCreateOperation(bytes, length, release, owner);
  if (operation->HasStream())
    GetPreloadManager()->AddOperation(operation);
  return operation;
}
