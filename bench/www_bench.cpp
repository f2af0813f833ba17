// A 64 MiB download from a server on 127.0.0.1 through the download object,
// beside libcurl's own easy transfer into a growing memory buffer, same server,
// same body.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <string>
#include <vector>
#include "Runtime/WebStream/WWW.h"
#include "tests/WebStream/LoopbackHttpServer.h"

namespace
{
const size_t kBodySize = 64u << 20;

LoopbackHttpServer& Server()
{
  static LoopbackHttpServer* server = [] {
    LoopbackHttpServer* s = new LoopbackHttpServer();   // kept to process exit
    // The response is never freed, because the route handler keeps a pointer to it for as long as
    // the server lives.
    std::string* response = new std::string(LoopbackHttpServer::Response("200 OK", std::string(kBodySize, 'd')));
    s->AddRoute("/big", [response](const LoopbackHttpServer::Request&) { return std::vector<LoopbackHttpServer::Piece>{{*response}}; });
    return s;
  }();
  return *server;
}

void BM_www_Download64MiB_WWW(benchmark::State& state)
{
  // Server and body are created here on first use, before timing starts.
  std::string url = Server().Url("/big");
  for (auto _ : state)
  {
    WWWTransfer* www = NewWWW(url.c_str(), nullptr, -1, WWWHeaders(), false, 0);
    www->AddRef();
    // Size and error are read after the wait, when the transfer has finished.
    www->WaitUntilDone();
    if (www->GetSizeNoWait() != kBodySize || !www->GetError().empty())
      state.SkipWithError("download failed");
    www->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
BENCHMARK(BM_www_Download64MiB_WWW)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl's write callback. Returning any number other than size * count would make curl abort the
// transfer.
size_t Append(char* bytes, size_t size, size_t count, void* self)
{
  static_cast<std::vector<char>*>(self)->insert(static_cast<std::vector<char>*>(self)->end(), bytes, bytes + size * count);
  return size * count;
}

void BM_www_Download64MiB_CurlToMemory(benchmark::State& state)
{
  std::string url = Server().Url("/big");
  for (auto _ : state)
  {
    // A fresh vector each iteration keeps the cost of growing it in the measurement.
    std::vector<char> body;
    // A new handle each time means that no connection is carried over from the previous iteration.
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // curl reports CURLE_OK for HTTP error statuses too, so the body size is checked as well.
    if (code != CURLE_OK || body.size() != kBodySize)
      state.SkipWithError("download failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodySize));
}
BENCHMARK(BM_www_Download64MiB_CurlToMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
}
