// Property blocks through the threaded device: every entry, duplicates included,
// reaches the real device in order with its values.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
// Copies names and values out during the call, so the checks don't depend on the block's storage
// afterwards.
class BlockKeepingDevice : public TraceGfxDevice
{
public:
  struct Seen
  {
    int nameID;
    std::vector<float> values;
  };
  std::vector<std::vector<Seen> > blocks;
  void SetGpuProgramParameters(const MaterialPropertyBlock& block) override
  {
    std::vector<Seen> seen;
    for (const MaterialPropertyBlock::Property& p : block.GetProperties())
    {
      const float* v = block.GetValues(p);
      // The float count is rows * cols * count, four for a 4-component vector; a null value
      // pointer gives an empty list, so the entry still shows up.
      seen.push_back({p.nameID, v != nullptr ? std::vector<float>(v, v + p.rows * p.cols * p.count) : std::vector<float>()});
    }
    blocks.push_back(seen);
    TraceGfxDevice::SetGpuProgramParameters(block);
  }
};

struct ClientDeleter
{
  void operator()(GfxDeviceClient* client) const { delete client; }
};
}

TEST(PropertyBlockStream, EntriesArriveWholeAndInOrderThroughTheWorker)
{
  // The same checks run with threading off and on; the flag is streamed into the size checks to
  // tell which pass failed.
  for (bool threaded : {false, true})
  {
    auto* real = new BlockKeepingDevice();
    std::unique_ptr<GfxDeviceClient, ClientDeleter> client(CreateGfxDeviceClientWith(real, threaded));
    MaterialPropertyBlock block;
    block.AddPropertyFloat(10, 1.0f);
    block.AddPropertyVector(11, Vector4f(1, 2, 3, 4));
    block.AddPropertyFloat(10, 2.0f);   // the later one wins on the device
    client->SetGpuProgramParameters(block);
    // Clearing straight after the call checks that the first block's values reach the device even
    // if the caller reuses its block at once.
    block.Clear();
    client->SetGpuProgramParameters(block);
    // Without this wait the worker could still be appending to blocks while the test reads it.
    client->WaitOnCPUFence(client->InsertCPUFence());

    ASSERT_EQ(real->blocks.size(), 2u) << threaded;
    const auto& first = real->blocks[0];
    // Three, not two: the repeated 10 keeps its own entry.
    ASSERT_EQ(first.size(), 3u) << threaded;
    EXPECT_EQ(first[0].nameID, 10);
    EXPECT_EQ(first[0].values, std::vector<float>{1.0f});
    EXPECT_EQ(first[1].values, (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(first[2].nameID, 10);
    EXPECT_EQ(first[2].values, std::vector<float>{2.0f});
    EXPECT_TRUE(real->blocks[1].empty()) << "an empty block is passed on empty";
  }
}
