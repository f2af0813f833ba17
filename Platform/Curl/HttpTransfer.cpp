/*
 * Runs one blocking transfer on a fresh libcurl easy handle and turns the outcome into an
 * HttpResult. PerformHttpTransfer rewrites a file URL, sets the options and hands libcurl the
 * address of a Context on its own stack; the static trampolines Body, Header, Read and Progress
 * cast that pointer back and forward to the caller's functions. Because curl_easy_perform returns
 * only when the transfer is over, the context, URL, header list and error buffer outlive their use
 * without heap ownership.
 */
#include "Platform/Curl/HttpTransfer.h"
#include <curl/curl.h>
#include <filesystem>
#include <mutex>
#include <system_error>

// Lets a readPost callback ask for an abort without its caller including curl's headers.
const std::size_t kHttpAbortRead = CURL_READFUNC_ABORT;

namespace
{
  // Borrows both pointers; it is valid only while PerformHttpTransfer is running.
  struct Context
  {
    const HttpTransferCallbacks* callbacks;
    void* user;
  };

  size_t Body(char* bytes, size_t size, size_t count, void* self)
  {
    Context* c = static_cast<Context*>(self);
    // Without a callback the full size is reported as taken, since a smaller count would make
    // libcurl stop with a write error.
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
    // With no callback, 0 tells libcurl the POST body has ended.
    return c->callbacks->readPost != nullptr ? c->callbacks->readPost(c->user, buffer, size * count) : 0;
  }
  int Progress(void* self, curl_off_t downloadTotal, curl_off_t downloaded, curl_off_t uploadTotal, curl_off_t uploaded)
  {
    Context* c = static_cast<Context*>(self);
    if (c->callbacks->progress == nullptr)
      return 0;
    return c->callbacks->progress(c->user, double(downloadTotal), double(downloaded), double(uploadTotal), double(uploaded)) ? 1 : 0;
  }

  bool IsHexDigit(char c)
  {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }
  // '/' is included so that escaping a whole path leaves its separators intact.
  bool IsUnreserved(unsigned char c)
  {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
  }
  // Characters that have no place in a URL as they stand. '#' and '?' count here: a
  // file URL has no use for a fragment or query, so they are part of the name.
  bool NeverInUrl(unsigned char c)
  {
    return c <= 0x20 || c >= 0x7F || c == '#' || c == '?' || c == '"' || c == '<' || c == '>' || c == '\\' ||
           c == '^' || c == '`' || c == '{' || c == '|' || c == '}';
  }
  // Writes the high nibble first: '#' is 0x23 and becomes "%23".
  void AppendEscaped(std::string& out, unsigned char c)
  {
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  // Folds only the text to lower case, so prefix must be given in lower case.
  bool StartsWithNoCase(const std::string& text, const char* prefix)
  {
    std::size_t i = 0;
    for (; prefix[i] != '\0'; ++i)
    {
      if (i >= text.size())
        return false;
      char c = text[i];
      if (c >= 'A' && c <= 'Z')
        c = char(c - 'A' + 'a');
      if (c != prefix[i])
        return false;
    }
    return true;
  }

  // Concurrent first transfers wait here until the one global initialisation is done.
  void InitializeOnce()
  {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }
}

std::string FileUrlForTransfer(const std::string& url)
{
  if (!StartsWithNoCase(url, "file://"))
    return url;
  std::size_t pathStart = 7;
  if (StartsWithNoCase(url.substr(7), "localhost/"))
    pathStart += 9;
  if (pathStart >= url.size() || url[pathStart] != '/')
    return url;
  const std::string path = url.substr(pathStart);
  std::error_code error;
  // The error_code overload makes a failed lookup count as "no such file" instead of throwing. An
  // existing file named "/a%20b" becomes "/a%2520b"; if there is none, "/a%20b" is kept as an
  // escape.
  const bool literal = std::filesystem::exists(path, error);
  std::string out = url.substr(0, pathStart);
  for (std::size_t i = 0; i < path.size(); ++i)
  {
    const unsigned char c = (unsigned char)path[i];
    if (literal ? !IsUnreserved(c) : NeverInUrl(c))
      AppendEscaped(out, c);
    else if (c == '%' && !(i + 2 < path.size() && IsHexDigit(path[i + 1]) && IsHexDigit(path[i + 2])))
      AppendEscaped(out, c);   // a '%' that starts no escape is a name's own
    else
      out += char(c);
  }
  return out;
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

  const std::string url = FileUrlForTransfer(request.url);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &context);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Body);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  // Keeps libcurl from using signals, which would disturb other threads of the process.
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
  // libcurl calls the progress function only when NOPROGRESS is off.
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
  // The buffer starts zeroed, so an empty one means libcurl left no detail and the generic text
  // for the code is used.
  if (!result.transferred)
    result.error = errorBuffer[0] != 0 ? errorBuffer : curl_easy_strerror(code);
  long status = 0;
  // Asked for after failures too: a transfer that broke off midway can still report the status it
  // received.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  result.finalStatus = status;
  // libcurl keeps a pointer to the header list, not a copy, so it is freed only after the
  // transfer.
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return result;
}
