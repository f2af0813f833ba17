// Downloads against a server on 127.0.0.1 inside the tests: GET and POST, the
// request refusals, status handling after redirects and interim answers, cancel,
// file:// URLs, hostile announced sizes and streamed downloads.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include "WebStreamTestSupport.h"
#include "../Serialize/SerializeTestUtilities.h"
#include "LoopbackHttpServer.h"
#include "Runtime/WebStream/WWW.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "Runtime/Utilities/TimerStart.h"

namespace
{
typedef LoopbackHttpServer::Piece Piece;

// Each test has a server of its own, with a fresh port and no routes or recorded requests.
// Downloads are released inside the test, before the server member is destroyed.
class WWWTest : public testing::Test
{
protected:
  // Starts a GET: null data with length -1 means there is no body to post. The reference taken
  // here belongs to the test, which ends with Release.
  WWWTransfer* Get(const std::string& url)
  {
    WWWTransfer* www = NewWWW(url.c_str(), nullptr, -1, WWWHeaders(), false, 0);
    www->AddRef();
    return www;
  }
  // Updates the web streams while it waits, since a streamed download also needs its stream moved
  // along. After 20 seconds it gives up and returns false, so a hang becomes a failed assertion.
  static bool WaitDone(WWW& www)
  {
    double deadline = GetSecondsSinceTimerStart() + 20;
    while (!www.IsDone() && GetSecondsSinceTimerStart() < deadline)
    {
      UpdateAllWebStreams();
      Thread::SleepSeconds(0.001);
    }
    return www.IsDone();
  }
  static std::string Body(WWW& www)
  {
    const UInt8* data = www.GetData();
    return data != nullptr ? std::string(reinterpret_cast<const char*>(data), size_t(www.GetSize())) : std::string();
  }
  LoopbackHttpServer server;
};

TEST_F(WWWTest, RefusedRequestsFailAtOnceWithoutAThread)
{
  const UInt8 bytes[] = {1, 2, 3};
  WWWHeaders headers;
  headers[EngineString("X-Test")] = EngineString("1");
  struct Case { const char* name; const UInt8* data; int length; bool withHeaders; const char* error; };
  const Case cases[] = {
    {"null data with a length", nullptr, 5, false, "Internal error when creating request. Post data is NULL but length is larger than 0"},
    {"GET with headers", nullptr, -1, true, "Error when creating request. GET request with custom headers is not supported."},
    {"POST of zero bytes", bytes, 0, false, "Error when creating request. POST request with a zero-sized post buffer is not supported."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    WWWTransfer* www = NewWWW(server.Url("/never").c_str(), c.data, c.length, c.withHeaders ? headers : WWWHeaders(), false, 0);
    www->AddRef();
    // No WaitDone before this: a refused request must already be finished when NewWWW returns,
    // with its error set and its progress at 1.
    EXPECT_TRUE(www->IsDone());
    EXPECT_EQ(www->GetError(), c.error);
    EXPECT_EQ(www->GetProgress(), 1.0f);
    www->Release();
  }
  // The server records requests even for paths without a route, so this shows that none of the
  // three cases reached the network.
  EXPECT_FALSE(server.HasReceived("/never"));
}

TEST_F(WWWTest, GetReceivesBodyHeadersAndSendsTheAgent)
{
  server.AddRoute("/hello", [](const LoopbackHttpServer::Request&) {
    return std::vector<Piece>{{LoopbackHttpServer::Response("200 OK", "hello world", "X-Extra: yes\r\n")}};
  });
  WWWTransfer* www = Get(server.Url("/hello"));
  ASSERT_TRUE(WaitDone(*www));
  EXPECT_EQ(www->GetError(), "");
  EXPECT_EQ(Body(*www), "hello world");
  EXPECT_TRUE(www->CheckDataReady());
  EXPECT_EQ(www->GetProgress(), 1.0f);
  EXPECT_EQ(www->GetSecondsLeft(), 0.0);
  std::string headers = www->GetResponseHeaders().c_str();
  EXPECT_NE(headers.find("HTTP/1.1 200 OK\r\n\r\n"), std::string::npos) << "each line keeps its own end and gets one more";
  EXPECT_NE(headers.find("X-Extra: yes\r\n\r\n"), std::string::npos);
  // Checked with ASSERT because the next line indexes the first request; it also shows that the
  // download asked only once.
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_NE(server.Requests()[0].headers.find(std::string("User-Agent: ") + kWWWUserAgent), std::string::npos);
  www->Release();
}

TEST_F(WWWTest, PostSendsItsBodyAndHeaders)
{
  server.AddRoute("/post", [](const LoopbackHttpServer::Request& r) {
    // The answer carries the size of the body the server read, so "got 5000" confirms the upload
    // from the far side.
    return std::vector<Piece>{{LoopbackHttpServer::Response("200 OK", "got " + std::to_string(r.body.size()))}};
  });
  std::string body(5000, 'p');
  WWWHeaders headers;
  headers[EngineString("X-Game")] = EngineString("zentu");
  WWWTransfer* www = NewWWW(server.Url("/post").c_str(), reinterpret_cast<const UInt8*>(body.data()), int(body.size()), headers, false, 0);
  www->AddRef();
  ASSERT_TRUE(WaitDone(*www));
  EXPECT_EQ(www->GetError(), "");
  EXPECT_EQ(Body(*www), "got 5000");
  ASSERT_EQ(server.Requests().size(), 1u);
  LoopbackHttpServer::Request request = server.Requests()[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.body, body);
  EXPECT_NE(request.headers.find("X-Game: zentu"), std::string::npos);
  EXPECT_NE(request.headers.find("Content-Length: 5000"), std::string::npos);
  EXPECT_EQ(www->GetUploadProgress(), 1.0f);
  www->Release();
}

// Several status lines can arrive for one download, and only the last may set the error. For
// "/moved" the server sends 302, the client then asks for "/ok", and 200 leaves the error empty;
// for "/moved-to-missing" the second answer is 404 and that becomes the error.
TEST_F(WWWTest, TheFinalResponseDecidesSuccess)
{
  server.AddRoute("/ok", [](const LoopbackHttpServer::Request&) { return std::vector<Piece>{{LoopbackHttpServer::Response("200 OK", "final")}}; });
  server.AddRoute("/missing", [](const LoopbackHttpServer::Request&) { return std::vector<Piece>{{LoopbackHttpServer::Response("404 Not Found", "not here")}}; });
  std::string okUrl = server.Url("/ok"), missingUrl = server.Url("/missing");
  // The URL is captured by value because the route runs later, on the server's thread.
  server.AddRoute("/moved", [okUrl](const LoopbackHttpServer::Request&) {
    return std::vector<Piece>{{LoopbackHttpServer::Response("302 Found", "", "Location: " + okUrl + "\r\n")}};
  });
  server.AddRoute("/moved-to-missing", [missingUrl](const LoopbackHttpServer::Request&) {
    return std::vector<Piece>{{LoopbackHttpServer::Response("302 Found", "", "Location: " + missingUrl + "\r\n")}};
  });
  server.AddRoute("/continue-then-fail", [](const LoopbackHttpServer::Request&) {
    // Both answers travel over one connection: the 100 is interim, and the 500 after it is the
    // real result.
    return std::vector<Piece>{{"HTTP/1.1 100 Continue\r\n\r\n"}, {LoopbackHttpServer::Response("500 Internal Server Error", "boom")}};
  });
  struct Case { const char* path; const char* error; const char* body; };
  const Case cases[] = {
    {"/ok", "", "final"},
    {"/missing", "404 Not Found", "not here"},
    {"/moved", "", "final"},
    {"/moved-to-missing", "404 Not Found", "not here"},
    {"/continue-then-fail", "500 Internal Server Error", "boom"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.path);
    WWWTransfer* www = Get(server.Url(c.path));
    ASSERT_TRUE(WaitDone(*www));
    EXPECT_EQ(www->GetError(), c.error);
    {
      LogCapture log;
      // The expected value follows from the error: an empty text means the data is ready, while
      // "404 Not Found" means it is not, although the body can still be read.
      EXPECT_EQ(www->CheckDataReady(), std::string(c.error).empty());
      if (*c.error != 0)
      {
        EXPECT_NE(log.Text().find("You are trying to load data from a www stream which had the following error when downloading.\n"), std::string::npos);
      }
    }
    EXPECT_EQ(Body(*www), c.body) << "the body is received either way";
    www->Release();
  }
}

// The body is sent as 100 pieces of 1000 bytes with 30 ms before each, about three seconds in all,
// which leaves time to cancel in the middle.
TEST_F(WWWTest, CancelDuringASlowBodyEndsTheDownload)
{
  server.AddRoute("/slow", [](const LoopbackHttpServer::Request&) {
    std::vector<Piece> pieces = {{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n"}};
    for (int i = 0; i < 100; ++i)
      pieces.push_back({std::string(1000, 's'), 30});
    return pieces;
  });
  WWWTransfer* www = Get(server.Url("/slow"));
  double deadline = GetSecondsSinceTimerStart() + 10;
  // Waits for the first body bytes, so the checks and the cancel below meet a transfer that is
  // really under way. The deadline keeps a dead transfer from looping forever.
  while (www->GetSizeNoWait() == 0 && GetSecondsSinceTimerStart() < deadline)
    Thread::SleepSeconds(0.001);
  EXPECT_FALSE(www->IsDone());
  {
    LogCapture log;
    EXPECT_FALSE(www->CheckDataReady());
    EXPECT_NE(log.Text().find("has not completed the download yet"), std::string::npos);
  }
  www->Cancel();
  ASSERT_TRUE(WaitDone(*www));
  EXPECT_EQ(www->GetError(), "WWW request was cancelled");
  // Fewer bytes than announced shows that the cancel cut the body short rather than coming after
  // its end.
  EXPECT_LT(www->GetSizeNoWait(), 100000u);
  www->Cancel();   // after the end: only the text again
  EXPECT_EQ(www->GetError(), "WWW request was cancelled");
  www->Release();
}

TEST_F(WWWTest, AHostileAnnouncedSizeIsNotReservedBlindly)
{
  server.AddRoute("/huge", [](const LoopbackHttpServer::Request&) {
    // Announces 2147483648 bytes, one more than a signed 32-bit integer holds, and then sends the
    // nine bytes of "only this" before closing.
    return std::vector<Piece>{{"HTTP/1.1 200 OK\r\nContent-Length: 2147483648\r\nConnection: close\r\n\r\nonly this"}};
  });
  WWWTransfer* www = Get(server.Url("/huge"));
  ASSERT_TRUE(WaitDone(*www));
  // The announced size may guide the first allocation only up to this limit. The nine bytes that
  // did arrive are kept, and the missing rest is reported as an error.
  EXPECT_LE(www->GetCapacity(), WWWTransfer::kMaxPreallocation);
  EXPECT_NE(www->GetError(), "") << "the connection closed 2 GB early";
  EXPECT_EQ(www->GetSizeNoWait(), 9u);
  www->Release();
}

TEST_F(WWWTest, FileUrlsMayBeReadBeforeTheEnd)
{
  char pattern[] = "/tmp/engine-www-test-XXXXXX";
  // mkstemp creates the file and writes its final name into pattern, which then serves both for
  // the URL and for the removal at the end.
  int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  std::string content(300000, 'f');
  ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
  close(fd);
  WWWTransfer* www = Get(std::string("file://") + pattern);
  EXPECT_TRUE(www->CheckDataReady()) << "file:// data may be read at once";
  EXPECT_EQ(Body(*www), content) << "the read waits for the end";
  EXPECT_EQ(www->GetError(), "");
  www->Release();
  std::remove(pattern);
}

// A game installed where the path holds what a URL may not must still read its own
// files through "file://" + path, as scripts build the URL.
TEST_F(WWWTest, FileUrlsOfPathsWithBlanksHashesPercentsAndNonAsciiAreRead)
{
  // Pairs the folder name on disk with the path written in the URL, so that raw and escaped
  // spellings of one folder can both be tried.
  struct Shape
  {
    const char* folder;
    const char* urlPath;   // null: the folder as it stands
  };
  // In a strict URL, '#' would start a fragment, '?' a query and '%' an escape. "per%41cent" is
  // the sharpest case: decoding it gives "perAcent", a folder that does not exist, so the raw name
  // has to be found. "My%20Games" needs the opposite, since only its decoded form is on disk.
  const Shape shapes[] = {
    {"My Games", nullptr},
    {"Level #2", nullptr},
    {"100% done", nullptr},
    {"per%41cent", nullptr},           // a literal escape-looking name
    {"Spiele \xC3\xBC", nullptr},
    {"what?", nullptr},
    {"My Games", "My%20Games"},        // an escaped URL keeps working
  };
  // The process id keeps test processes that run at the same time out of each other's folders.
  std::filesystem::path base = std::filesystem::temp_directory_path() / ("www-paths-" + std::to_string(getpid()));
  for (const Shape& shape : shapes)
  {
    std::filesystem::path folder = base / shape.folder;
    std::filesystem::create_directories(folder);
    // Each file names its own folder, so reading the wrong one would show in the body. The stream
    // is a temporary and is closed at the end of this statement, before the download opens the
    // file.
    std::ofstream(folder / "data.txt", std::ios::binary) << "content of " << shape.folder;
    std::string url = "file://" + base.string() + "/" + (shape.urlPath != nullptr ? shape.urlPath : shape.folder) + "/data.txt";
    WWWTransfer* www = Get(url);
    ASSERT_TRUE(WaitDone(*www)) << url;
    EXPECT_EQ(www->GetError(), "") << url;
    EXPECT_EQ(Body(*www), std::string("content of ") + shape.folder) << url;
    www->Release();
  }
  std::filesystem::remove_all(base);
}

TEST_F(WWWTest, TheEnvironmentsProxyIsIgnoredWithoutTheEngineVariable)
{
  server.AddRoute("/direct", [](const LoopbackHttpServer::Request&) { return std::vector<Piece>{{LoopbackHttpServer::Response("200 OK", "direct")}}; });
  const char* saved = std::getenv("http_proxy");
  // The text is copied because setenv may overwrite or free what getenv pointed to.
  std::string savedValue = saved != nullptr ? saved : "";
  // Names a proxy on a port where no server of this test listens. If the download obeyed the
  // variable it would not reach "/direct".
  setenv("http_proxy", "http://127.0.0.1:9", 1);
  WWWTransfer* www = Get(server.Url("/direct"));
  ASSERT_TRUE(WaitDone(*www));
  EXPECT_EQ(www->GetError(), "");
  EXPECT_EQ(Body(*www), "direct");
  www->Release();
  // The environment belongs to the whole process, so later tests need the old value back, or no
  // variable at all if there was none.
  if (saved != nullptr)
    setenv("http_proxy", savedValue.c_str(), 1);
  else
    unsetenv("http_proxy");
}

// Uses one bundle file in three ways: sent whole, sent with a damaged payload and cut off halfway.
// Only the first may end without an error, and all three must end, so that nothing waits forever
// on a stream that will get no more data.
TEST_F(WWWTest, AStreamedDownloadFollowsItsStreamAndEndsWhenTheTransferFails)
{
  using namespace webstreamtest;
  std::vector<Member> members = {{"CustomAssetBundle", Pattern(200000, 5)}};
  std::vector<std::uint32_t> ends;
  StreamBytes data = MakeData(members, &ends);
  StreamBytes payload = CompressLzma(data);
  StreamBytes file = MakeHeader({}, {{std::uint32_t(payload.size()), ends[0]}}, std::uint32_t(payload.size()));
  file.insert(file.end(), payload.begin(), payload.end());
  std::string whole(file.begin(), file.end());
  server.AddRoute("/bundle", [whole](const LoopbackHttpServer::Request&) {
    return std::vector<Piece>{{LoopbackHttpServer::Response("200 OK", whole)}};
  });
  server.AddRoute("/cut", [whole](const LoopbackHttpServer::Request&) {
    // Announces the full length but sends only the first half. The server then closes the
    // connection, so the transfer itself fails while the stream is still waiting for bytes.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(whole.size()) + "\r\nConnection: close\r\n\r\n";
    return std::vector<Piece>{{head + whole.substr(0, whole.size() / 2)}};
  });

  WWWTransfer* www = Get(server.Url("/bundle"));
  ASSERT_TRUE(WaitDone(*www));
  // The download found the stream format in the body by itself; nothing in the request asked for
  // it.
  ASSERT_NE(www->GetWebStream(), nullptr);
  EXPECT_TRUE(www->GetWebStream()->IsReady());
  EXPECT_EQ(www->GetError(), "");
  www->Release();

  // A transfer that succeeds with a stream that fails: the stream's text and the URL.
  StreamBytes broken = file;
  // Keeps the file header and the first 13 payload bytes, and overwrites the rest. With a payload
  // of 1000 in a file of 1060 the loop starts at 1060 - 1000 + 13 = 73. The headers thus still
  // read well and the fault appears only in decompression.
  for (size_t i = broken.size() - payload.size() + 13; i < broken.size(); ++i)
    broken[i] = 0xFF;
  std::string brokenBody(broken.begin(), broken.end());
  server.AddRoute("/broken", [brokenBody](const LoopbackHttpServer::Request&) {
    return std::vector<Piece>{{LoopbackHttpServer::Response("200 OK", brokenBody)}};
  });
  WWWTransfer* failing = Get(server.Url("/broken"));
  ASSERT_TRUE(WaitDone(*failing));
  failing->WaitUntilDone();
  // The HTTP status was 200, so this error comes from the stream alone, with the URL added to its
  // text.
  EXPECT_EQ(failing->GetError(), ("Invalid Zentu Web File (Decompression Failure). URL: " + server.Url("/broken")).c_str());
  failing->Release();

  WWWTransfer* cut = Get(server.Url("/cut"));
  ASSERT_TRUE(WaitDone(*cut)) << "a failed streamed download still ends";
  // Only the presence of an error is checked, not its wording.
  EXPECT_NE(cut->GetError(), "");
  cut->Release();
}
}
