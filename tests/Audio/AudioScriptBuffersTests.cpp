// The managed sample arrays of the script audio callbacks: one pinned array per
// length, the same object for steady blocks, no array's length ever rewritten.
#include "Mono/MonoTestSupport.h"
#include "Runtime/Audio/AudioScriptBuffers.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
class AudioScriptBuffersTest : public MonoManagerFixture
{
};

TEST_F(AudioScriptBuffersTest, EachLengthHasItsOwnArrayAndKeepsIt)
{
  AudioScriptBuffers buffers(4096, 2048);
  MonoArray* block = buffers.GetFilterArray(2048);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GetMonoArrayLength(block), 2048);
  EXPECT_EQ(buffers.GetFilterArray(2048), block);   // steady blocks: one object
  MonoArray* shorter = buffers.GetReaderArray(100);
  EXPECT_EQ(GetMonoArrayLength(shorter), 100);
  MonoArray* larger = buffers.GetReaderArray(5000);   // above the reader's 4096
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(GetMonoArrayLength(larger), 5000);
  EXPECT_EQ(GetMonoArrayLength(block), 2048);   // untouched by the other requests
  EXPECT_EQ(GetMonoArrayLength(buffers.GetReaderArray(4096)), 4096);
  EXPECT_EQ(buffers.GetReaderArray(0), nullptr);
}
}
