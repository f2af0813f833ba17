// A 64 MiB "ZentuWeb" stream decoded through the stream object (fed in 1 MiB
// pieces, decompression thread, 102400-byte blocks), beside the LZMA SDK's
// decoder called directly on the same bytes into one buffer.
#include <benchmark/benchmark.h>
#include <cstring>
#include <mutex>
#include <vector>
#include "External/LZMA/LzmaDecoder.h"
#include "Runtime/WebStream/ZentuWebStream.h"
#include "tests/WebStream/LzmaTestEncoder.h"

namespace
{
typedef std::vector<std::uint8_t> Bytes;
// 67,108,864 bytes, which fits the 32-bit size fields written below.
const size_t kDataSize = 64u << 20;

// Appends the most significant byte first: 32 becomes 00 00 00 20.
void PutBE(Bytes& out, std::uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(std::uint8_t(v >> shift));
}

struct StreamInput
{
  Bytes file;
  // Offset in file where the LZMA data begins; the direct benchmark skips this many bytes.
  size_t headerSize = 0;
};

const StreamInput& Input()
{
  static StreamInput input;
  static std::once_flag once;
  // Generating and compressing 64 MiB is slow, so it happens once. Both benchmarks call Input
  // before their timed loop.
  std::call_once(once, [] {
    // One member file after a one-entry directory; text-like bytes.
    Bytes data;
    PutBE(data, 1);
    const char name[] = "CustomAssetBundle";
    // sizeof counts the terminating zero, which the directory entry needs. The entry makes 4 + 18
    // + 4 + 4 = 30 bytes, and the resize below pads it to 32, the member offset written here.
    data.insert(data.end(), name, name + sizeof(name));
    PutBE(data, 32);
    PutBE(data, std::uint32_t(kDataSize - 32));
    data.resize(32, 0);
    // The fixed seed gives the same bytes on each run.
    std::uint32_t x = 1;
    while (data.size() < kDataSize)
    {
      x = x * 1103515245u + 12345u;
      // The higher bits are used because the low bits of such a generator repeat quickly. The text
      // has 42 characters, so the index never reaches its terminator.
      data.push_back(std::uint8_t("the quick brown fox jumps over a lazy dog "[(x >> 16) % 42]));
    }
    Bytes payload = CompressLzmaAlone(data);
    Bytes header;
    const char signature[] = "ZentuWeb";
    header.insert(header.end(), signature, signature + sizeof(signature));
    PutBE(header, 3);
    header.push_back(0);
    header.push_back(0);
    PutBE(header, 0);
    // The header's size is known only once all fields are in, so its position is remembered and
    // four zero bytes hold the place. It comes to 47 and is patched in as 00 00 00 2F.
    size_t headerSizeAt = header.size();
    PutBE(header, 0);
    PutBE(header, 1);
    PutBE(header, 1);
    PutBE(header, std::uint32_t(payload.size()));
    PutBE(header, std::uint32_t(kDataSize));
    size_t completeAt = header.size();
    PutBE(header, 0);
    PutBE(header, 0);
    std::uint32_t headerSize = std::uint32_t(header.size());
    for (int i = 0; i < 4; ++i)
      header[headerSizeAt + size_t(i)] = std::uint8_t(headerSize >> (24 - 8 * i));
    // Header plus compressed payload, the length of the whole file.
    std::uint32_t complete = headerSize + std::uint32_t(payload.size());
    for (int i = 0; i < 4; ++i)
      header[completeAt + size_t(i)] = std::uint8_t(complete >> (24 - 8 * i));
    input.headerSize = headerSize;
    input.file = header;
    input.file.insert(input.file.end(), payload.begin(), payload.end());
  });
  return input;
}

void BM_webstream_Decode64MiB_StreamObject(benchmark::State& state)
{
  const StreamInput& input = Input();
  for (auto _ : state)
  {
    ZentuWebStream* stream = new ZentuWebStream(nullptr, 0);
    stream->AddRef();
    const size_t kPiece = 1u << 20;
    // The last piece may be shorter than 1 MiB, hence the min.
    for (size_t at = 0; at < input.file.size(); at += kPiece)
      stream->FeedData(input.file.data() + at, std::min(kPiece, input.file.size() - at), false);
    // The end is signalled once, after the last piece and before the wait.
    stream->FeedData(nullptr, 0, true);
    stream->WaitForCompletion();
    if (!stream->IsReady())
      state.SkipWithError("stream not ready");
    stream->Release();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}
BENCHMARK(BM_webstream_Decode64MiB_StreamObject)->Unit(benchmark::kMillisecond)->UseRealTime();

// Allocate and Release are handed to the decoder as a pair, so memory from operator new goes back
// to operator delete.
void* Allocate(size_t size) { return ::operator new(size); }
void Release(void* address) { ::operator delete(address); }

void BM_webstream_Decode64MiB_LzmaDecDirect(benchmark::State& state)
{
  const StreamInput& input = Input();
  // Allocated and zeroed before timing, so the loop measures decoding alone.
  std::vector<unsigned char> output(kDataSize);
  const unsigned char* lzma = input.file.data() + input.headerSize;
  size_t lzmaSize = input.file.size() - input.headerSize;
  for (auto _ : state)
  {
    int error = 0;
    LzmaDecoderState* decoder = CreateLzmaDecoder(lzma, LzmaDecoderAllocator{&Allocate, &Release}, error);
    // An LZMA-alone stream opens with 13 bytes, 5 of properties and 8 of unpacked size. The
    // decoder is created from the start of that header, but the compressed data follows it.
    const unsigned char* in = lzma + 13;
    size_t inLeft = lzmaSize - 13;
    size_t produced = 0;
    while (produced < kDataSize)
    {
      size_t outCount = std::min<size_t>(kDataSize - produced, 262144);
      // Both counts go in as limits and come back as the amounts used, so they are set again
      // before each call.
      size_t inCount = inLeft;
      // The last argument turns true when the remaining output fits in one 262144-byte step. A
      // call that consumes and produces nothing counts as failure, since the loop would otherwise
      // never end.
      if (!LzmaDecodeSome(decoder, output.data() + produced, outCount, in, inCount, kDataSize - produced <= 262144) || (inCount == 0 && outCount == 0))
      {
        state.SkipWithError("decode failed");
        // Leaves the inner loop only, so the decoder is still destroyed.
        break;
      }
      in += inCount;
      inLeft -= inCount;
      produced += outCount;
    }
    DestroyLzmaDecoder(decoder);
    benchmark::DoNotOptimize(output.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kDataSize));
}
BENCHMARK(BM_webstream_Decode64MiB_LzmaDecDirect)->Unit(benchmark::kMillisecond)->UseRealTime();
}
