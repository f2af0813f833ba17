#pragma once
// A download behind the script class WWW: the bytes move on a transfer thread of
// their own; the script polls or waits, then reads the body, the size, the
// response headers or an error text. A body whose first bytes are a web stream
// header is also fed, as it arrives, into a ZentuWebStream. Reference counted;
// the last Release deletes (after joining the transfer thread).
//
// Sound where the bare rules were not: the final response's status decides
// success (a redirect to a 404, or "100 Continue" then 500, is an error); the
// buffer's capacity is recorded only after a growth succeeded, an announced size
// is preallocated only up to a bound, and sizes are 64-bit; the error text is
// locked; a streamed download that fails or is cancelled still ends its stream.

#include <atomic>
#include <map>
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"

class ZentuWebStream;

typedef std::map<EngineString, EngineString, std::less<EngineString>, STLAllocator<std::pair<const EngineString, EngineString>, kMemNetwork> > WWWHeaders;

class AssetBundle;

class WWW
{
public:
  WWW(bool cacheStream, int cacheVersion);
  virtual ~WWW();
  WWW(const WWW&) = delete;
  WWW& operator=(const WWW&) = delete;

  virtual void AddRef() = 0;
  virtual void Release() = 0;
  virtual const UInt8* GetData() = 0;
  virtual const UInt8* GetDataNoWait() = 0;
  virtual UInt64 GetSize() = 0;
  virtual UInt64 GetSizeNoWait() = 0;
  virtual double GetSecondsLeft() = 0;
  virtual void LockData() = 0;
  virtual void UnlockData() = 0;
  virtual void Cancel() = 0;
  virtual bool IsDone() = 0;
  virtual float GetProgress() = 0;
  virtual float GetUploadProgress() = 0;
  // Empty when there is none.
  virtual EngineString GetError() = 0;
  virtual void SetError(const EngineString& error) {}
  virtual const char* GetUrl() = 0;
  virtual EngineString GetResponseHeaders() { return m_ResponseHeaders; }
  virtual bool CheckDataReady() = 0;
  virtual void WaitUntilDone() = 0;
  virtual int GetAccessPolicy() { return 1; }
  virtual int GetKind() = 0;
  virtual ZentuWebStream* GetWebStream() { return m_WebStream; }
  // A cached download (kind 2) opens its bundle from the cache; main thread.
  virtual AssetBundle* GetCachedAssetBundle() { return nullptr; }
  virtual void SetThreadPriority(int priority);

  int GetThreadPriority() const { return m_ThreadPriority.load(std::memory_order_relaxed); }

protected:
  // Transfer thread: tests the bytes so far for a web stream header and hands
  // the new bytes to the stream. Takes the data lock.
  void FeedWebStream(bool finished);

  ZentuWebStream* m_WebStream;
  bool m_StreamChecked;
  UInt64 m_BytesFedToStream;
  bool m_CacheStream;
  int m_CacheVersion;
  std::atomic<int> m_ThreadPriority;
  EngineString m_ResponseHeaders;
};

class WWWTransfer : public WWW
{
public:
  // Preallocation from an announced size stops here; beyond it the buffer grows
  // as the bytes actually arrive.
  static constexpr UInt64 kMaxPreallocation = 64ull << 20;

  WWWTransfer(const char* url, const UInt8* postData, int postLength, const WWWHeaders& headers, bool cacheStream, int cacheVersion);
  ~WWWTransfer() override;

  void AddRef() override;
  void Release() override;
  const UInt8* GetData() override;
  const UInt8* GetDataNoWait() override { return m_Data; }
  UInt64 GetSize() override;
  UInt64 GetSizeNoWait() override { return m_Size.load(std::memory_order_acquire); }
  double GetSecondsLeft() override;
  void LockData() override { m_DataLock.Lock(); }
  void UnlockData() override { m_DataLock.Unlock(); }
  void Cancel() override;
  bool IsDone() override;
  float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
  float GetUploadProgress() override { return m_UploadProgress.load(std::memory_order_acquire); }
  EngineString GetError() override;
  void SetError(const EngineString& error) override;
  const char* GetUrl() override { return m_Url.c_str(); }
  EngineString GetResponseHeaders() override;
  bool CheckDataReady() override;
  void WaitUntilDone() override;
  int GetKind() override { return 0; }
  void SetThreadPriority(int priority) override;

  UInt64 GetCapacity();

  // Deletes the released transfers whose threads have ended (see Release); true
  // while some are still running.
  static bool DeleteFinishedOrphans();

private:
  void Start(const UInt8* postData, int postLength, const WWWHeaders& headers);
  static void* ThreadMain(void* self);
  void PerformTransfer();
  size_t AppendData(const char* bytes, size_t count);
  bool GrowTo(UInt64 capacity);
  static size_t WriteCallback(void* self, const char* bytes, size_t count);
  static size_t HeaderCallback(void* self, const char* line, size_t count);
  static size_t ReadCallback(void* self, char* buffer, size_t capacity);
  static bool ProgressCallback(void* self, double downloadTotal, double downloaded, double uploadTotal, double uploaded);
  double EstimateSecondsLeft(double downloaded, double downloadTotal);
  void CheckFinalStatus();

  UInt64 m_Capacity;
  Mutex m_DataLock;
  std::atomic<UInt64> m_Size;
  UInt8* m_Data;
  Mutex m_ErrorLock;
  EngineString m_Error;
  std::atomic<bool> m_Cancelled;
  std::atomic<float> m_Progress;
  std::atomic<float> m_UploadProgress;
  UInt64 m_ExpectedSize;
  std::atomic<double> m_SecondsLeft;
  double m_StartTime;
  UInt8* m_PostData;
  int m_PostLength;
  int m_PostSent;
  WWWHeaders m_Headers;
  Thread m_Thread;
  EngineString m_Url;
  EngineString m_LastStatusLine;   // of the response being received
  int m_RefCount;
  Mutex m_RefLock;
};

// Starts the download; the caller adds the first reference.
WWWTransfer* NewWWW(const char* url, const UInt8* postData, int postLength, const WWWHeaders& headers, bool cacheStream, int cacheVersion);

extern const char* const kWWWUserAgent;
