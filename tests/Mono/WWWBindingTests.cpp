// The WWW class from scripts: a download disposed while its body is still on the way,
// and the members that give the downloaded bytes as textures and text.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include "Mono/ScriptBehaviourFixture.h"
#include "Support/LogCapture.h"
#include "Runtime/WebStream/WWW.h"
#include "WebStream/LoopbackHttpServer.h"

namespace
{
MonoString* Text(const std::string& text) { return CreateMonoString(text.c_str()); }

// Holds the answer to its request until released (or a long time has passed).
struct HeldAnswer
{
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<bool> entered{false};
  bool released = false;
  bool timedOut = false;

  std::vector<LoopbackHttpServer::Piece> Wait()
  {
    entered = true;
    std::unique_lock<std::mutex> guard(lock);
    timedOut = !changed.wait_for(guard, std::chrono::seconds(20), [this] { return released; });
    return {{LoopbackHttpServer::Response("HTTP/1.1 200 OK", "late body")}};
  }
  void Release()
  {
    std::lock_guard<std::mutex> guard(lock);
    released = true;
    changed.notify_all();
  }
};
}

class WWWBindingTest : public ScriptBehaviourTest
{
};

TEST_F(WWWBindingTest, DisposeCancelsADownloadUnderWayWithoutWaitingForIt)
{
  HeldAnswer held;
  bool heldTimedOut = false;
  {
    LoopbackHttpServer server;
    server.AddRoute("/slow", [&](const LoopbackHttpServer::Request&) { return held.Wait(); });
    MonoBehaviour* probe = AddScript("WWWProbe");
    CallScript(probe, "Begin", {Text(server.Url("/slow"))});
    for (int i = 0; i < 5000 && !held.entered; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!held.entered)
      held.Release();
    ASSERT_TRUE(held.entered);
    CallScript(probe, "End");
    {
      std::lock_guard<std::mutex> guard(held.lock);
      // Dispose came back while the server still held the body.
      heldTimedOut = held.timedOut;
      EXPECT_FALSE(held.released);
    }
    EXPECT_EQ(Take(), "disposed, error [WWW request was cancelled]");
    CallScript(probe, "ReadDisposed");
    EXPECT_EQ(Take(), "WWW class has already been disposed.");
    held.Release();
  }
  EXPECT_FALSE(heldTimedOut);
  // The released transfer goes once its thread has ended (the cancel ends it).
  bool running = true;
  for (int i = 0; i < 10000 && running; ++i)
  {
    running = WWWTransfer::DeleteFinishedOrphans();
    if (running)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(running);
}

TEST_F(WWWBindingTest, ALocalImageComesAsATextureIntoATextureAndAsText)
{
  // A 1 x 1 PNG.
  static const unsigned char kPNG[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99, 0x3D, 0x1D, 0x00, 0x00,
    0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
  std::string path = std::string(ENGINE_TEST_GAME_DATA) + "/../www_image.png";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(kPNG), sizeof(kPNG));
  std::string textPath = std::string(ENGINE_TEST_GAME_DATA) + "/../www_note.txt";
  std::ofstream(textPath) << "a note";
  MonoBehaviour* probe = AddScript("WWWProbe");
  CallScript(probe, "ReadFile", {Text("file://" + path), Text("file://" + textPath)});
  EXPECT_EQ(Take(), "size " + std::to_string(sizeof(kPNG)) + ", texture 1x1, into 1x1, upload 1.0, GetURL [a note]");
  std::remove(path.c_str());
  std::remove(textPath.c_str());
}

// What a script gets from bytes read at once: a local file is read there and then, a
// download still on the way or one that failed gives nothing and says why in the log.
TEST_F(WWWBindingTest, BytesReadAtOnceGiveALocalFileWholeAndExplainAnEmptyAnswer)
{
  std::string path = std::string(ENGINE_TEST_GAME_DATA) + "/../www_bytes.bin";
  std::ofstream(path, std::ios::binary) << std::string(3000, 'x');
  MonoBehaviour* probe = AddScript("WWWProbe");
  {
    LogCapture log;
    CallScript(probe, "ReadBytesAtOnce", {Text("file://" + path)});
    EXPECT_EQ(Take(), "bytes 3000");
    EXPECT_EQ(log.Text().find("You are trying to load data"), std::string::npos) << log.Text();
  }
  std::remove(path.c_str());

  HeldAnswer held;
  LoopbackHttpServer server;
  server.AddRoute("/slow", [&](const LoopbackHttpServer::Request&) { return held.Wait(); });
  {
    LogCapture log;
    CallScript(probe, "ReadBytesAtOnce", {Text(server.Url("/slow"))});
    EXPECT_EQ(Take(), "bytes 0");
    EXPECT_EQ(log.Count("You are trying to load data from a www stream which has not completed the download yet.\n"
                        "You need to yield the download or wait until isDone returns true."), 1u) << log.Text();
  }
  held.Release();
  {
    LogCapture log;
    CallScript(probe, "ReadBytesWhenDone", {Text(server.Url("/missing"))});
    EXPECT_EQ(Take(), "bytes 0, size 0");
    EXPECT_EQ(log.Count("You are trying to load data from a www stream which had the following error when downloading.\n404 Not Found"), 2u)
      << log.Text();
  }
}
