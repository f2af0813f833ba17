#pragma once
// One HTTP (or file://) transfer over libcurl's easy interface, in engine terms:
// the caller gets the body, every header line and progress through callbacks,
// and may abort from any of them. Redirects are followed; the server's
// certificate is verified for TLS. The proxy is the one given or none at all:
// the environment's proxy variables never apply.

#include <cstddef>
#include <string>
#include <vector>

struct HttpTransferCallbacks
{
  // Each answers how many bytes it took; anything else aborts the transfer.
  std::size_t (*body)(void* user, const char* bytes, std::size_t count) = nullptr;
  std::size_t (*headerLine)(void* user, const char* line, std::size_t count) = nullptr;
  // The POST body: fills buffer, answers the count (0 at the end); kAbortRead aborts.
  std::size_t (*readPost)(void* user, char* buffer, std::size_t capacity) = nullptr;
  // Totals are 0 while unknown; answer true to abort.
  bool (*progress)(void* user, double downloadTotal, double downloaded, double uploadTotal, double uploaded) = nullptr;
};

struct HttpRequest
{
  std::string url;
  std::string userAgent;
  std::string proxy;              // empty: no proxy
  bool post = false;
  long long postSize = 0;
  std::vector<std::string> headerLines;
};

struct HttpResult
{
  bool transferred = false;       // libcurl finished without an error of its own
  std::string error;              // libcurl's text when not transferred
  long finalStatus = 0;           // the last response's status code (0 when none)
};

extern const std::size_t kHttpAbortRead;

// A file:// URL as libcurl takes it. Scripts make these by joining "file://" and a
// folder path, which may hold blanks, '#', '%' or bytes above 127 that a URL may not
// hold as they stand: a path that names an existing file as written is escaped whole;
// otherwise only what a URL can never hold is (an escaped URL keeps its escapes).
// Other URLs come back unchanged.
std::string FileUrlForTransfer(const std::string& url);

// Blocks until the transfer ends. Thread-safe for different requests.
HttpResult PerformHttpTransfer(const HttpRequest& request, const HttpTransferCallbacks& callbacks, void* user);
