// A movie texture decoding and converting 100 frames of a 640x480 Theora movie into
// its frame buffer, beside bare libtheora decoding the same movie plus libyuv's
// I420ToARGB of each frame (the peer). Both read the same bytes in the same run.
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>
#include <libyuv.h>
#include <ogg/ogg.h>
#include <theora/theora.h>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Video/MovieTexture.h"
#include "SampleGame/Builder/OggMovieWriter.h"
#include "bench/BenchClassSetup.h"

namespace
{
constexpr int kFrames = 100;

const std::vector<uint8_t>& Movie()
{
  // The movie is encoded once, on the first call, and both benchmarks then read the same bytes. At
  // 25 frames per second, 100 frames last 4 seconds.
  static const std::vector<uint8_t> bytes = [] {
    OggMovieSettings s;
    s.width = 640;
    s.height = 480;
    s.frames = kFrames;
    s.framesPerSecond = 25;
    return WriteOggMovie(s);
  }();
  return bytes;
}

// Time moves only when the benchmark adds to now, so decoding speed is measured without waiting
// for real playback time.
class BenchClock : public MovieClock
{
public:
  double now = 0.0;
  double GetRealTime() const override { return now; }
  double GetCaptureFrameTime() const override { return -1.0; }
};

void EnsureEngine()
{
  // The static initialiser runs this setup once, even if the benchmark function is entered several
  // times.
  static bool ready = [] {
    EnsureBenchClassesRegistered();
    // The movie's size is checked against the device's caps.
    FillNullGraphicsCaps();
    SetGfxDevice(new NullGfxDevice());
    return true;
  }();
  (void)ready;
}

void BM_MovieTextureDecode100Frames(benchmark::State& state)
{
  EnsureEngine();
  const std::vector<uint8_t>& bytes = Movie();
  MovieTexture* movie = static_cast<MovieTexture*>(CreateObjectOfClass(MovieTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  movie->Reset();
  BenchClock clock;
  // The movie is given the address of a local, so it must be deleted before this function returns;
  // the DeleteObject at the end does that.
  movie->GetPlayback().SetClock(&clock);
  movie->SetMovieData(bytes.data(), bytes.size());
  movie->Awake(kAwakeDidLoad);
  int frames = 0;
  for (auto _ : state)
  {
    // Stops the previous run so that Play can start again. The clock is not set back and keeps its
    // value from the last iteration.
    movie->Stop();
    movie->Play();
    while (movie->IsPlaying())
    {
      // A step is 0.02 s against 0.04 s per frame, so a full play takes about 200 updates.
      clock.now += 0.5 / 25.0;   // half a frame: no frame is ever late
      movie->UpdateFrame();
    }
    frames = movie->GetPlayback().GetDecodedFrameCount();
    // Dropped frames would mean less work and a flattering time, so a short count is reported as
    // an error. The break still reaches DeleteObject.
    if (frames != kFrames)
    {
      state.SkipWithError("the movie did not play every frame");
      break;
    }
    benchmark::DoNotOptimize(movie->GetFrameBuffer()[1000]);
  }
  state.counters["frames"] = frames;
  DeleteObject(movie);
}
BENCHMARK(BM_MovieTextureDecode100Frames)->Unit(benchmark::kMillisecond);

void BM_TheoraDecodeWithLibyuvI420ToARGB100Frames(benchmark::State& state)
{
  const std::vector<uint8_t>& bytes = Movie();
  std::vector<uint8_t> argb(size_t(640) * 480 * 4);
  int frames = 0;
  for (auto _ : state)
  {
    // The Ogg and Theora state is built anew each iteration, so header parsing and decoder setup
    // are part of the measured time.
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes in with one write, so the page loop needs no refill and ends when no
    // further page comes out.
    char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
    std::memcpy(buffer, bytes.data(), bytes.size());
    ogg_sync_wrote(&sync, long(bytes.size()));
    ogg_stream_state stream;
    theora_info info;
    theora_comment comment;
    theora_state decoder;
    theora_info_init(&info);
    theora_comment_init(&comment);
    bool started = false, ready = false;
    int headers = 0;
    frames = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) > 0)
    {
      if (!started)
      {
        // The stream needs the serial number, which is first known when a page has been read.
        ogg_stream_init(&stream, ogg_page_serialno(&page));
        started = true;
      }
      ogg_stream_pagein(&stream, &page);
      ogg_packet packet;
      while (ogg_stream_packetout(&stream, &packet) > 0)
      {
        // A Theora stream opens with three header packets. The decoder can be initialised only
        // after the third, and none of them yields a picture.
        if (headers < 3)
        {
          theora_decode_header(&info, &comment, &packet);
          if (++headers == 3)
            ready = theora_decode_init(&decoder, &info) == 0;
          continue;
        }
        // A packet that fails to decode is skipped and not counted. If initialisation failed,
        // frames stays 0.
        if (!ready || theora_decode_packetin(&decoder, &packet) != 0)
          continue;
        yuv_buffer yuv;
        // The planes belong to the decoder, so they are converted before the next packet goes in.
        theora_decode_YUVout(&decoder, &yuv);
        libyuv::I420ToARGB(yuv.y, yuv.y_stride, yuv.u, yuv.uv_stride, yuv.v, yuv.uv_stride, argb.data(), 640 * 4, 640, 480);
        ++frames;
      }
    }
    // Decoder and stream are cleared only if they were initialised; the other structures always
    // are.
    if (ready)
      theora_clear(&decoder);
    theora_comment_clear(&comment);
    theora_info_clear(&info);
    if (started)
      ogg_stream_clear(&stream);
    ogg_sync_clear(&sync);
    benchmark::DoNotOptimize(argb[1000]);
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_TheoraDecodeWithLibyuvI420ToARGB100Frames)->Unit(benchmark::kMillisecond);
}
