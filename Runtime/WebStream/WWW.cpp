/*
 * Runs a download on a thread of its own while other threads poll it or wait for it. WWWTransfer
 * checks and copies its request, then starts the thread; the HTTP callbacks there append to one
 * growing buffer and feed the new bytes to a ZentuWebStream once a header is recognised. The data
 * lock guards the buffer's growth and the response headers, the error text has its own lock, and
 * progress and the cancel flag are atomics. A transfer released while its thread still runs is
 * parked in a list, to be deleted by a later call or at exit.
 */
#include "Runtime/WebStream/WWW.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>
#include "Platform/Curl/HttpTransfer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/WebStream/WebStreamHeader.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/TimerStart.h"

const char* const kWWWUserAgent = "ZentuPlayer/3.5.1f2 (http://www.zentu.invalid/)";

namespace
{
  const size_t kErrorCapacity = 255;

  // Bounds the stored error texts: one of 300 characters keeps its first 255.
  EngineString Clipped(const EngineString& text)
  {
    return text.size() > kErrorCapacity ? EngineString(text.c_str(), kErrorCapacity) : text;
  }
}

namespace
{
  // Whether the bytes so far can still be the start of "ZentuWeb" or "ZentuRaw"
  // with its terminating zero.
  bool CouldStartAWebStream(const UInt8* data, UInt64 size)
  {
    static const char kSignatures[2][9] = {{'Z', 'e', 'n', 't', 'u', 'W', 'e', 'b', 0}, {'Z', 'e', 'n', 't', 'u', 'R', 'a', 'w', 0}};
    // Compares no more than has arrived: "Zen" fits both signatures, "Zex" neither. From nine
    // bytes on the zero counts too, so "ZentuWebX" is refused.
    size_t n = size_t(std::min<UInt64>(size, 9));
    if (data == nullptr)
      return true;
    for (const char* signature : kSignatures)
      if (std::memcmp(data, signature, n) == 0)
        return true;
    return false;
  }
}

// ---------------------------------------------------------------- base

WWW::WWW(bool cacheStream, int cacheVersion)
  : m_WebStream(nullptr)
  , m_StreamChecked(false)
  , m_BytesFedToStream(0)
  , m_CacheStream(cacheStream)
  , m_CacheVersion(cacheVersion)
  , m_ThreadPriority(kNormalPriority)
{
}

WWW::~WWW()
{
  // Gives back the reference FeedWebStream took when it made the stream.
  if (m_WebStream != nullptr)
    m_WebStream->Release();
}

void WWW::SetThreadPriority(int priority)
{
  // The transfer thread reads the priority and makes the stream meanwhile.
  m_ThreadPriority.store(priority, std::memory_order_relaxed);
  // The store comes before the lock on purpose. Either FeedWebStream makes the stream later and
  // reads the new value, or the stream exists by now and is told here; in neither order is the
  // change lost.
  LockData();
  if (m_WebStream != nullptr)
    m_WebStream->SetDecompressionPriority(priority);
  UnlockData();
}

// Called after each stored piece with finished false, and once with true after a transfer that
// succeeded. The header is parsed from the start of the buffer each time until the result is
// final; m_StreamChecked then ends the parsing for good.
void WWW::FeedWebStream(bool finished)
{
  LockData();
  const UInt8* data = GetDataNoWait();
  UInt64 size = GetSizeNoWait();
  if (!m_StreamChecked && !CouldStartAWebStream(data, size))
  {
    // Decided by the first bytes: a plain body is not parsed again with every piece.
    m_StreamChecked = true;
  }
  if (!m_StreamChecked)
  {
    WebStreamHeader header;
    int result = data != nullptr ? ParseWebStreamHeader(header, data, data + size) : kWebStreamHeaderNeedsMoreData;
    if (result == kWebStreamHeaderComplete)
    {
      // The url and version are passed only for a cached download; a null url otherwise.
      ZentuWebStream* stream = new ZentuWebStream(m_CacheStream ? GetUrl() : nullptr, m_CacheStream ? m_CacheVersion : 0);
      stream->SetDecompressionPriority(m_ThreadPriority.load(std::memory_order_relaxed));
      stream->AddRef();
      // Set last, with the priority and the reference in place, and under the data lock that
      // IsDone and GetError take to read it.
      m_WebStream = stream;
      m_StreamChecked = true;
    }
    else if (result == kWebStreamHeaderInvalid)
      m_StreamChecked = true;
  }
  // A new stream starts with nothing fed, so its first hand-off holds the whole buffer, header
  // included. If 40 bytes were fed and the buffer now has 100, the next hand-off is 60 bytes from
  // offset 40.
  if (m_WebStream != nullptr)
  {
    // Only the new bytes; the hand-off may wait for room (back-pressure).
    m_WebStream->FeedData(data + m_BytesFedToStream, size_t(size - m_BytesFedToStream), finished);
    m_BytesFedToStream = size;
  }
  UnlockData();
}

// ---------------------------------------------------------------- transfer

WWWTransfer::WWWTransfer(const char* url, const UInt8* postData, int postLength, const WWWHeaders& headers, bool cacheStream, int cacheVersion)
  : WWW(cacheStream, cacheVersion)
  , m_Capacity(0)
  , m_Size(0)
  , m_Data(nullptr)
  , m_Cancelled(false)
  , m_Progress(0.0f)
  , m_UploadProgress(0.0f)
  , m_ExpectedSize(0)
  , m_SecondsLeft(std::numeric_limits<double>::infinity())
  , m_StartTime(GetSecondsSinceTimerStart())
  , m_PostData(nullptr)
  , m_PostLength(-1)
  , m_PostSent(0)
  , m_Url(url != nullptr ? url : "")
  , m_RefCount(0)
{
  // The thread may run before this constructor returns, so every member it uses must be set in the
  // list above.
  Start(postData, postLength, headers);
}

WWWTransfer* NewWWW(const char* url, const UInt8* postData, int postLength, const WWWHeaders& headers, bool cacheStream, int cacheVersion)
{
  // Gives null when the object can't be allocated.
  return new (std::nothrow) WWWTransfer(url, postData, postLength, headers, cacheStream, cacheVersion);
}

void WWWTransfer::Start(const UInt8* postData, int postLength, const WWWHeaders& headers)
{
  // A refused request starts no thread: it counts as done at once, with progress 1 and the reason
  // in GetError. A negative length means a plain GET.
  const char* refusal = nullptr;
  if (postData == nullptr && postLength > 0)
    refusal = "Internal error when creating request. Post data is NULL but length is larger than 0";
  else if (postLength < 0 && !headers.empty())
    refusal = "Error when creating request. GET request with custom headers is not supported.";
  else if (postLength == 0 && postData != nullptr)
    refusal = "Error when creating request. POST request with a zero-sized post buffer is not supported.";
  if (refusal != nullptr)
  {
    SetError(refusal);
    m_Progress.store(1.0f, std::memory_order_release);
    return;
  }
  if (&headers != &m_Headers)
    m_Headers = headers;
  if (postData != nullptr && postLength >= 0)
  {
    // The thread reads the post data after the constructor has returned, so it needs a copy of its
    // own. The length is above 0 here, as a zero-sized buffer was refused.
    m_PostData = static_cast<UInt8*>(ENGINE_MALLOC(kMemNetwork, size_t(postLength)));
    std::memcpy(m_PostData, postData, size_t(postLength));
    m_PostLength = postLength;
  }
  DeleteFinishedOrphans();
  m_Thread.SetName("ZentuWWW");
  if (!m_Thread.Start(&WWWTransfer::ThreadMain, this))
  {
    SetError("Could not start the download thread");
    m_Progress.store(1.0f, std::memory_order_release);
  }
}

WWWTransfer::~WWWTransfer()
{
  // Joins before freeing, since the thread uses both buffers. The join can block for as long as
  // the transfer lasts, which is why Release doesn't delete a running transfer.
  if (m_Thread.HasHandle())
    m_Thread.JoinAndClose(true);
  if (m_Data != nullptr)
    ENGINE_FREE(kMemNetwork, m_Data);
  if (m_PostData != nullptr)
    ENGINE_FREE(kMemNetwork, m_PostData);
}

void WWWTransfer::AddRef()
{
  Mutex::AutoLock lock(m_RefLock);
  ++m_RefCount;
}

namespace
{
  // Transfers released while their threads still ran: deleting one would join its
  // thread, which may wait for the network for as long as the server takes.
  Mutex& OrphanLock()
  {
    static Mutex lock;
    return lock;
  }
  // At exit the orphans left are cancelled and joined: a finished thread nobody joined
  // would outlive its transfer.
  struct OrphanList : std::vector<WWWTransfer*>
  {
    ~OrphanList()
    {
      std::vector<WWWTransfer*> left;
      {
        Mutex::AutoLock lock(OrphanLock());
        left.swap(*this);
      }
      // Cancels them all before the first join, so that the threads wind down together and not one
      // after another.
      for (WWWTransfer* transfer : left)
        transfer->Cancel();
      for (WWWTransfer* transfer : left)
        delete transfer;
    }
  };
  std::vector<WWWTransfer*>& Orphans()
  {
    // Callers evaluate OrphanLock() before this, so the mutex is constructed before the list and
    // destroyed after it; the list's destructor still needs the mutex.
    static OrphanList orphans;
    return orphans;
  }
}

bool WWWTransfer::DeleteFinishedOrphans()
{
  // Finished transfers are picked out under the lock but deleted after it is dropped, so no
  // destructor runs while others wait for the list.
  std::vector<WWWTransfer*> finished;
  bool running;
  {
    Mutex::AutoLock lock(OrphanLock());
    std::vector<WWWTransfer*>& orphans = Orphans();
    for (std::size_t i = 0; i < orphans.size();)
    {
      if (!orphans[i]->m_Thread.IsRunning())
      {
        finished.push_back(orphans[i]);
        // The last element fills the gap and i stays, so that the moved one is tested next: [A, B,
        // C] with A finished becomes [C, B], and C is looked at.
        orphans[i] = orphans.back();
        orphans.pop_back();
      }
      else
        ++i;
    }
    running = !orphans.empty();
  }
  for (WWWTransfer* transfer : finished)
    delete transfer;
  return running;
}

void WWWTransfer::Release()
{
  bool last;
  {
    Mutex::AutoLock lock(m_RefLock);
    // Decided under the lock, so that of two threads releasing at once only one sees the last
    // reference go. A transfer that never got a reference drops to -1 and is deleted too.
    last = --m_RefCount <= 0;
  }
  if (last)
  {
    // Never waits for a running transfer (the caller may be the main thread or the
    // scripting runtime's finaliser): its thread ends by itself, a cancelled one soon.
    if (m_Thread.IsRunning())
    {
      Mutex::AutoLock lock(OrphanLock());
      // From here on another thread may delete this transfer as soon as its own thread ends, so no
      // member may be touched below.
      Orphans().push_back(this);
    }
    else
      delete this;
  }
  // Static, so it may run although this object can already be gone. It also collects transfers
  // parked by earlier calls.
  DeleteFinishedOrphans();
}

void* WWWTransfer::ThreadMain(void* self)
{
  WWWTransfer* www = static_cast<WWWTransfer*>(self);
  www->PerformTransfer();
  bool failed = www->m_Cancelled.load(std::memory_order_acquire) || !www->GetError().empty();
  // The pieces were fed as they arrived; this call mainly tells the stream that the data is
  // complete.
  if (!failed)
    www->FeedWebStream(true);
  else if (www->m_WebStream != nullptr)
  {
    // No more data will come: the stream ends (and fails) instead of waiting for ever.
    www->LockData();
    www->m_WebStream->FeedData(nullptr, 0, true);
    www->UnlockData();
  }
  return nullptr;
}

void WWWTransfer::PerformTransfer()
{
  HttpRequest request;
  request.url = m_Url.c_str();
  request.userAgent = kWWWUserAgent;
  if (m_PostData != nullptr && m_PostLength >= 0)
  {
    m_PostSent = 0;
    request.post = true;
    request.postSize = m_PostLength;
    // Replaces a caller's header of the same name, so the announced length matches the copied post
    // data.
    m_Headers[EngineString("Content-Length")] = FormatToString("%d", m_PostLength);
  }
  for (const auto& header : m_Headers)
    request.headerLines.push_back(std::string(header.first.c_str()) + ": " + header.second.c_str());
  if (const char* proxy = std::getenv("ZENTU_PROXYSERVER"))
  {
    ConsolePrintf("Setting up proxyserver from ZENTU_PROXYSERVER environment variable. Setting to: %s", proxy);
    request.proxy = proxy;
  }
  HttpTransferCallbacks callbacks;
  callbacks.body = &WWWTransfer::WriteCallback;
  callbacks.headerLine = &WWWTransfer::HeaderCallback;
  callbacks.readPost = &WWWTransfer::ReadCallback;
  callbacks.progress = &WWWTransfer::ProgressCallback;
  HttpResult result = PerformHttpTransfer(request, callbacks, this);
  // The first reason wins: a cancel, then a transport failure, and the HTTP status only when the
  // transfer itself went through.
  if (m_Cancelled.load(std::memory_order_acquire))
    ;   // the cancel text stays
  else if (!result.transferred)
    SetError(result.error.c_str());
  else
    CheckFinalStatus();
  // Set after failures as well: 1 says that the transfer ended, not that it succeeded.
  m_Progress.store(1.0f, std::memory_order_release);
  m_UploadProgress.store(1.0f, std::memory_order_release);
  m_SecondsLeft.store(0.0, std::memory_order_release);
}

void WWWTransfer::CheckFinalStatus()
{
  // The status line of the last response received: after redirects and interim
  // "100 Continue" answers, that is the one the body belongs to.
  EngineString line;
  {
    Mutex::AutoLock lock(m_DataLock);
    line = m_LastStatusLine;
  }
  // Without a status line there is nothing to judge, and the transfer counts as a success.
  if (line.empty())
    return;
  // For "HTTP/1.1 404 Not Found" the text after the first blank is "404 Not Found": 404 is read
  // from it, and that text becomes the error. A 200 or 302 sets none.
  const char* blank = std::strchr(line.c_str(), ' ');
  if (blank == nullptr)
    return;
  int status = 0;
  if (std::sscanf(blank + 1, "%d", &status) == 1 && status >= 400)
    SetError(blank + 1);
}

// True when the buffer holds at least capacity bytes on return. On failure m_Data and m_Capacity
// stay as they were.
bool WWWTransfer::GrowTo(UInt64 capacity)
{
  // The caller holds the data lock. Recorded only once the memory is there. The
  // engine's heap puts a body this large on huge pages: on 4 KB pages a 64 MB body
  // took 16k page faults, which cost more than the transfer's own copies.
  if (capacity <= m_Capacity || capacity > UInt64(std::numeric_limits<size_t>::max()))
    return capacity <= m_Capacity;
  void* grown = ReallocateWithLabel(m_Data, size_t(capacity), kDefaultMemoryAlignment, kMemNetwork, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
  if (grown == nullptr)
    return false;
  // The block may have moved, so while the transfer runs a pointer from GetDataNoWait is good only
  // under the data lock.
  m_Data = static_cast<UInt8*>(grown);
  m_Capacity = capacity;
  return true;
}

size_t WWWTransfer::AppendData(const char* bytes, size_t count)
{
  // Only the transfer thread changes the size, so it can read its own last value without ordering.
  UInt64 size = m_Size.load(std::memory_order_relaxed);
  if (size + count > m_Capacity)
  {
    Mutex::AutoLock lock(m_DataLock);
    UInt64 candidate = m_ExpectedSize;
    if (candidate == 0 && m_WebStream != nullptr && m_WebStream->IsHeaderParsed())
      candidate = m_WebStream->GetHeader().completeFileSize;
    candidate = std::min(candidate, kMaxPreallocation);
    // Jumps straight to the known total if the new bytes fit in it, else grows by half. With
    // capacity 1000 and 500 new bytes, a candidate of 4000 gives 4000, and a candidate of 0 gives
    // 1500 + 500 = 2000.
    UInt64 wanted = m_Capacity + count <= candidate ? candidate : UInt64(double(m_Capacity) * 1.5) + count;
    if (wanted < size + count)
      wanted = size + count;
    if (!GrowTo(wanted))
    {
      ErrorString("WWW: out of memory");
      return 0;
    }
  }
  std::memcpy(m_Data + size, bytes, count);
  // Published after the copy: a reader that sees the new size through the acquire load also sees
  // the bytes below it.
  m_Size.store(size + count, std::memory_order_release);
  return count;
}

size_t WWWTransfer::WriteCallback(void* self, const char* bytes, size_t count)
{
  WWWTransfer* www = static_cast<WWWTransfer*>(self);
  if (www->m_Cancelled.load(std::memory_order_acquire))
    return count + 1;   // anything but count aborts
  size_t taken = www->AppendData(bytes, count);
  if (taken == count)
    www->FeedWebStream(false);
  return taken;
}

size_t WWWTransfer::HeaderCallback(void* self, const char* line, size_t count)
{
  WWWTransfer* www = static_cast<WWWTransfer*>(self);
  if (www->m_Cancelled.load(std::memory_order_acquire))
    return count + 1;
  EngineString text(line, count);
  long long announced = 0;
  // The name is matched in exactly this case. A header spelt otherwise reserves nothing here, and
  // the buffer grows in AppendData instead.
  if (std::sscanf(text.c_str(), "Content-Length:%lld", &announced) == 1 && announced > 0)
  {
    Mutex::AutoLock lock(www->m_DataLock);
    www->m_ExpectedSize = UInt64(announced);
    // A hostile size is not taken at its word: at most the bound is reserved now.
    UInt64 reserve = std::min<UInt64>(UInt64(announced), kMaxPreallocation);
    // A reservation that fails is not an error yet, as AppendData tries again when bytes arrive.
    // An announced 10 MB is reserved whole, 1 GB only up to kMaxPreallocation.
    if (reserve > www->m_Capacity)
      www->GrowTo(reserve);
  }
  {
    Mutex::AutoLock lock(www->m_DataLock);
    www->m_ResponseHeaders += text;
    www->m_ResponseHeaders += "\r\n";
    // Each new response overwrites the status line, while m_ResponseHeaders goes on collecting the
    // lines of all of them.
    if (text.compare(0, 4, "HTTP") == 0)
    {
      size_t end = text.find_first_of("\r\n");
      www->m_LastStatusLine = end == EngineString::npos ? text : EngineString(text.c_str(), end);
    }
  }
  return count;
}

size_t WWWTransfer::ReadCallback(void* self, char* buffer, size_t capacity)
{
  WWWTransfer* www = static_cast<WWWTransfer*>(self);
  if (www->m_Cancelled.load(std::memory_order_acquire))
    return kHttpAbortRead;
  // Serves the post data in slices: 10 bytes into a buffer of 4 go as 4, 4 and 2, and a further
  // call gives 0.
  size_t left = size_t(www->m_PostLength - www->m_PostSent);
  size_t n = std::min(left, capacity);
  std::memcpy(buffer, www->m_PostData + www->m_PostSent, n);
  www->m_PostSent += int(n);
  return n;
}

bool WWWTransfer::ProgressCallback(void* self, double downloadTotal, double downloaded, double uploadTotal, double uploaded)
{
  WWWTransfer* www = static_cast<WWWTransfer*>(self);
  // Returning true stops the transfer, so a cancel need not wait for the next piece of the body.
  if (www->m_Cancelled.load(std::memory_order_acquire))
    return true;
  if (downloadTotal > 0)
  {
    {
      Mutex::AutoLock lock(www->m_DataLock);
      www->m_ExpectedSize = UInt64(downloadTotal);
    }
    www->m_Progress.store(float(downloaded / downloadTotal), std::memory_order_release);
    // A known download size means the answer is arriving, so the upload is shown as complete.
    www->m_UploadProgress.store(1.0f, std::memory_order_release);
    www->m_SecondsLeft.store(www->EstimateSecondsLeft(downloaded, downloadTotal), std::memory_order_release);
  }
  else if (uploadTotal > 0)
    www->m_UploadProgress.store(float(uploaded / uploadTotal), std::memory_order_release);
  return false;
}

double WWWTransfer::EstimateSecondsLeft(double downloaded, double downloadTotal)
{
  double done = std::floor(downloaded + 0.5);
  double total = std::floor(downloadTotal + 0.5);
  double remaining = std::max(0.0, total - done);
  // The rate is the average since the transfer was made, with at least 0.1 s elapsed so that the
  // division holds from the start. 300 of 1000 bytes after 3 s give 100 per second and 7 s left;
  // with no bytes yet the answer is infinity.
  double elapsed = std::max(0.1, GetSecondsSinceTimerStart() - m_StartTime);
  float rate = float(done / elapsed);
  return rate > 0 ? remaining / rate : std::numeric_limits<double>::infinity();
}

// Blocks until the thread has ended and any stream has completed. The buffer stays owned by the
// transfer and is freed with it; null if nothing was ever stored.
const UInt8* WWWTransfer::GetData()
{
  WaitUntilDone();
  return m_Data;
}

UInt64 WWWTransfer::GetSize()
{
  WaitUntilDone();
  return GetSizeNoWait();
}

double WWWTransfer::GetSecondsLeft()
{
  return IsDone() ? 0.0 : m_SecondsLeft.load(std::memory_order_acquire);
}

UInt64 WWWTransfer::GetCapacity()
{
  Mutex::AutoLock lock(m_DataLock);
  return m_Capacity;
}

void WWWTransfer::Cancel()
{
  // The text is set before the flag, so a thread that sees the flag leaves this text in place. A
  // transfer that is already over gets the error too, but no flag.
  SetError("WWW request was cancelled");
  if (m_Thread.IsRunning())
    m_Cancelled.store(true, std::memory_order_release);
}

bool WWWTransfer::IsDone()
{
  ZentuWebStream* stream = nullptr;
  {
    Mutex::AutoLock lock(m_DataLock);
    stream = m_WebStream;
  }
  // With a stream, the decoded result decides and not the thread: the download may have ended
  // while decoding goes on. The stream is asked outside the data lock, and the pointer stays good
  // because the transfer keeps its reference until it is destroyed.
  if (stream != nullptr)
    return stream->IsReady() || stream->IsFailed();
  return !m_Thread.IsRunning();
}

EngineString WWWTransfer::GetError()
{
  {
    // The error lock and the data lock are taken in turn here, never one inside the other.
    Mutex::AutoLock lock(m_ErrorLock);
    if (!m_Error.empty())
      return m_Error;
  }
  ZentuWebStream* stream = nullptr;
  {
    Mutex::AutoLock lock(m_DataLock);
    stream = m_WebStream;
  }
  if (stream != nullptr && stream->IsFailed())
  {
    EngineString composed = Clipped(stream->GetError() + " URL: " + m_Url);
    Mutex::AutoLock lock(m_ErrorLock);
    // Tested again because the lock was free while the text was put together; an error set
    // meanwhile is kept. Once stored, the composed text is returned by later calls.
    if (m_Error.empty())
      m_Error = composed;
    return m_Error;
  }
  return EngineString();
}

void WWWTransfer::SetError(const EngineString& error)
{
  Mutex::AutoLock lock(m_ErrorLock);
  m_Error = Clipped(error);
}

EngineString WWWTransfer::GetResponseHeaders()
{
  Mutex::AutoLock lock(m_DataLock);
  return m_ResponseHeaders;
}

bool WWWTransfer::CheckDataReady()
{
  EngineString error = GetError();
  if (!error.empty())
  {
    ErrorString(FormatToString("You are trying to load data from a www stream which had the following error when downloading.\n%s", error.c_str()));
    return false;
  }
  // A file URL passes while still loading, since GetData and GetSize wait for the end themselves.
  if (IsDone() || m_Url.compare(0, 7, "file://") == 0)
    return true;
  ErrorString("You are trying to load data from a www stream which has not completed the download yet.\nYou need to yield the download or wait until isDone returns true.");
  return false;
}

void WWWTransfer::WaitUntilDone()
{
  // The thread goes first: after the join nothing can make a stream any more, so m_WebStream is
  // read without the lock.
  if (m_Thread.HasHandle())
    m_Thread.JoinAndClose(true);
  if (m_WebStream != nullptr)
    m_WebStream->WaitForCompletion();
}

void WWWTransfer::SetThreadPriority(int priority)
{
  // The base class covers the stream, made already or still to come; the transfer thread is
  // changed separately.
  WWW::SetThreadPriority(priority);
  m_Thread.ChangePriority(priority);
}
