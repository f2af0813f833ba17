#include "Platform/Curl/HttpTransfer.h"
#include <curl/curl.h>
#include <mutex>

const std::size_t kHttpAbortRead = CURL_READFUNC_ABORT;

namespace
{
  struct Context
  {
    const HttpTransferCallbacks* callbacks;
    void* user;
  };

  size_t Body(char* bytes, size_t size, size_t count, void* self)
  {
    Context* c = static_cast<Context*>(self);
    return c->callbacks->body != nullptr ? c->callbacks->body(c->user, bytes, size * count) : size * count;
  }
  size_t Header(char* line, size_t size, size_t count, void* self)
  {
    Context* c = static_cast<Context*>(self);
    return c->callbacks->headerLine != nullptr ? c->callbacks->headerLine(c->user, line, size * count) : size * count;
  }
  size_t Read(char* buffer, size_t size, size_t count, void* self)
  {
    Context* c = static_cast<Context*>(self);
    return c->callbacks->readPost != nullptr ? c->callbacks->readPost(c->user, buffer, size * count) : 0;
  }
  int Progress(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
  {
    Context* c = static_cast<Context*>(self);
    if (c->callbacks->progress == nullptr)
      return 0;
    return c->callbacks->progress(c->user, double(downloadTotal), double(downloaded), double(uploadTotal), double(uploaded)) ? 1 : 0;
  }

  void InitializeOnce()
  {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }
}

HttpResult PerformHttpTransfer(const HttpRequest& request, const HttpTransferCallbacks& callbacks, void* user)
{
  InitializeOnce();
  HttpResult result;
  CURL* curl = curl_easy_init();
  if (curl == nullptr)
  {
    result.error = "Could not create the transfer";
    return result;
  }
  Context context = {&callbacks, user};
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_slist* headers = nullptr;
  for (const std::string& line : request.headerLines)
    headers = curl_slist_append(headers, line.c_str());

  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Body);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (request.post)
  {
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.postSize));
    curl_easy_setopt(curl, CURLOPT_READDATA, &context);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Read);
  }
  if (headers != nullptr)
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &context);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Header);
  // An empty proxy means none, whatever the environment says.
  curl_easy_setopt(curl, CURLOPT_PROXY, request.proxy.c_str());

  CURLcode code = curl_easy_perform(curl);
  result.transferred = code == CURLE_OK;
  if (!result.transferred)
    result.error = errorBuffer[0] != 0 ? errorBuffer : curl_easy_strerror(code);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  result.finalStatus = status;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}
