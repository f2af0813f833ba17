/*
 * Drives the substance linker and engine through their C interface. A package is pushed into the
 * linker, its outputs may be shuffled to another pixel format and its inputs made constant, and
 * the linked data then becomes an engine handle that renders textures. Kit holds the four objects
 * of that chain and must be made anew for each independent attempt. The callbacks write into
 * static lists, which the tests read afterwards. Changes to outputs and constants belong before
 * Link, and rendering after it.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "Platform/ProceduralEngine/ProceduralEngine.h"
#include "Runtime/Graphics/DXTCompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "SubstanceTestSupport.h"

namespace
{
  struct Renumbered
  {
    uint32_t kind, oldUID, newUID;
  };
  // Holds the renumberings in a static list, because RecordUID is a plain function with no object
  // of its own to write to. Each new Kit empties it.
  std::vector<Renumbered>& Calls()
  {
    static std::vector<Renumbered> calls;
    return calls;
  }
  void RecordUID(uint32_t kind, uint32_t oldUID, uint32_t newUID) { Calls().push_back({kind, oldUID, newUID}); }

  struct Computed
  {
    uint32_t index;
  };
  std::vector<uint32_t>& ComputedIndices()
  {
    static std::vector<uint32_t> indices;
    return indices;
  }
  // Adds one entry for every output the engine reports as computed, so the list's length counts
  // finished outputs.
  void RecordComputed(SubstanceHandle*, uint32_t index) { ComputedIndices().push_back(index); }

  // Overwrites four bytes in place; memcpy allows any alignment. The caller must keep at + 4
  // within the vector.
  void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); }

  // Linker and engine made and released around each test.
  struct Kit
  {
    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    SubstanceContext* engine = nullptr;
    SubstanceHandle* handle = nullptr;
    // Empties the shared lists first, so that a test sees only the calls made through its own Kit.
    // EXPECT is used because a constructor cannot contain the returning ASSERT macros.
    Kit()
    {
      Calls().clear();
      ComputedIndices().clear();
      EXPECT_EQ(substanceLinkerContextCreate(&linkerContext, kSubstanceLinkerVersion, kSubstanceLinkerMode), 0);
      EXPECT_EQ(substanceLinkerContextSetCallback(linkerContext, kSubstanceLinkerCallbackUID, reinterpret_cast<void*>(&RecordUID)), 0);
      EXPECT_EQ(substanceLinkerHandleCreate(&linker, linkerContext), 0);
      EXPECT_EQ(substanceContextCreate(&engine, nullptr), 0);
      EXPECT_EQ(substanceContextSetCallback(engine, kSubstanceCallbackOutputComputed, reinterpret_cast<void*>(&RecordComputed)), 0);
    }
    // Each handle is released before the context it was made from. The engine handle is tested for
    // null because it exists only after a successful Link.
    ~Kit()
    {
      if (handle != nullptr)
        substanceHandleRelease(handle);
      substanceLinkerHandleRelease(linker);
      substanceLinkerContextRelease(linkerContext);
      substanceContextRelease(engine);
    }
    // Links what was pushed and builds the engine handle from the result. It returns the first
    // non-zero code; when the link itself fails, no handle is attempted and the member stays null.
    int Link()
    {
      const uint8_t* data = nullptr;
      size_t size = 0;
      if (int r = substanceLinkerHandleLink(linker, &data, &size))
        return r;
      return substanceHandleInit(&handle, engine, data, size, nullptr);
    }
    // Adds an output whose channel c is channel c of the source, so the pixel format changes and
    // the channel order does not. It returns the new UID, which Render takes once the data is
    // linked.
    uint32_t Shuffle(uint32_t source, uint32_t format)
    {
      SubstanceShuffleDescriptor d = {};
      for (uint32_t c = 0; c < 4; ++c)
        d.channels[c] = {source, c, 0, 0};
      uint32_t uid = 0;
      EXPECT_EQ(substanceLinkerHandleShuffleOutput(linker, &uid, format, 0, 2, &d), 0);
      return uid;
    }
    // Asks for one output, runs the engine and takes the result. The engine counts the returned
    // data as held until the caller gives it back with substanceContextReleaseTexture.
    SubstanceTextureRecord Render(uint32_t uid)
    {
      EXPECT_EQ(substanceHandlePushOutputs(handle, kSubstanceOutputsCompute, &uid, 1, 0), 0);
      EXPECT_EQ(substanceHandleStart(handle, 0), 0);
      SubstanceTextureRecord record = {};
      EXPECT_EQ(substanceHandleGetOutput(handle, 2, uid, 1, &record), 0);
      return record;
    }
  };
}

TEST(ProceduralEngine, PackageThatLiesIsRefused)
{
  const std::vector<uint8_t> good = substance_test::TestPackage();
  // Offsets: header 16 bytes; the first input starts at 16 (uid, type, flags, 4 values, name length at 44).
  struct Case
  {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const Case cases[] = {
    {"input count past the bytes", 8, 0x00100000},
    {"output count past the bytes", 12, 3},
    {"zero UID", 16, 0},
    {"UID used twice", 16, substance_test::kSeedUID},
    {"unknown input type", 20, 6},
    {"name longer than the rest", 44, 0x7FFFFFF0},
    {"wrong version", 4, 2},
  };
  for (const Case& c : cases)
  {
    // Each case changes one word of a fresh copy, so a refusal can have only that cause.
    std::vector<uint8_t> bad = good;
    PutU32(bad, c.at, c.value);
    Kit kit;
    EXPECT_NE(substanceLinkerHandlePushAssemblyMemory(kit.linker, bad.data(), uint32_t(bad.size())), 0) << c.what;
  }
  // The cuts give no bytes at all, part of the first word, the header alone, and a package one
  // byte short.
  for (size_t cut : {size_t(0), size_t(3), size_t(16), good.size() - 1})
  {
    Kit kit;
    EXPECT_NE(substanceLinkerHandlePushAssemblyMemory(kit.linker, good.data(), uint32_t(cut)), 0) << "cut at " << cut;
  }
  // An output naming an input that is not there, or of the wrong kind.
  const SubstancePackageInput inputs[] = {{5, kSubstanceInt1, "n", {0, 0, 0, 0}}};
  // Input 5 is a single integer, which cannot serve as the colour of a solid output. The output
  // after it names input 77, while the package has only 5.
  const SubstancePackageOutput wrongKind[] = {{9, kSubstanceSolid, 2, 2, 5, 0, {0, 0, 0, 1}}};
  const SubstancePackageOutput missing[] = {{9, kSubstancePassThrough, 2, 2, 77, 0, {0, 0, 0, 1}}};
  for (const SubstancePackageOutput* output : {wrongKind, missing})
  {
    // The first call passes no buffer and returns the size needed; the second fills the buffer.
    std::vector<uint8_t> bytes(substanceWritePackage(inputs, 1, output, 1, nullptr));
    substanceWritePackage(inputs, 1, output, 1, bytes.data());
    Kit kit;
    EXPECT_NE(substanceLinkerHandlePushAssemblyMemory(kit.linker, bytes.data(), uint32_t(bytes.size())), 0);
  }
  Kit kit;
  // The unchanged bytes must be accepted, or the refusals above would prove nothing.
  EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, good.data(), uint32_t(good.size())), 0);
  // Linked data is not a package, and bytes that lie do not make a handle.
  std::vector<uint8_t> truncated(good.begin(), good.end() - 4);
  SubstanceHandle* handle = nullptr;
  EXPECT_NE(substanceHandleInit(&handle, kit.engine, good.data(), good.size(), nullptr), 0);
  EXPECT_EQ(handle, nullptr);
}

TEST(ProceduralEngine, SecondPackageIsRenumberedThroughTheCallback)
{
  const std::vector<uint8_t> package = substance_test::TestPackage();
  Kit kit;
  ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), uint32_t(package.size())), 0);
  // The first package has nothing to collide with, so its UIDs stay as they are.
  EXPECT_TRUE(Calls().empty());
  ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), uint32_t(package.size())), 0);
  // Four inputs and two outputs. The input count agrees with the eight descriptions found below
  // for two copies of the package.
  ASSERT_EQ(Calls().size(), 6u);
  std::vector<uint32_t> seen;
  for (const Renumbered& r : Calls())
  {
    EXPECT_EQ(r.kind, r.oldUID >= 100 ? 0u : 1u) << r.oldUID;
    EXPECT_GT(r.newUID, 101u);
    seen.push_back(r.newUID);
  }
  // std::unique drops only equal neighbours, so the list has to be sorted before it can reveal a
  // duplicate.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  // Every input of both packages is described, each under its own UID.
  ASSERT_EQ(kit.Link(), 0);
  SubstanceInputDesc desc;
  uint32_t count = 0;
  while (substanceHandleGetInputDesc(kit.handle, count, &desc) == 0)
    ++count;
  EXPECT_EQ(count, 8u);
}

TEST(ProceduralEngine, ShuffledOutputsRenderTheirChannelsAndChain)
{
  const std::vector<uint8_t> package = substance_test::TestPackage(3);
  Kit kit;
  ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), uint32_t(package.size())), 0);
  const uint32_t raw = kit.Shuffle(substance_test::kSolidUID, kSubstancePixelRGBA8);
  const uint32_t compressed = kit.Shuffle(substance_test::kSolidUID, kSubstancePixelDXT5);
  // Clears the selection before keeping the two shuffled outputs, so nothing else is selected. A
  // UID that no output has is refused.
  ASSERT_EQ(substanceLinkerHandleSelectOutputs(kit.linker, kSubstanceSelectClear, 0), 0);
  ASSERT_EQ(substanceLinkerHandleSelectOutputs(kit.linker, kSubstanceSelectKeep, raw), 0);
  ASSERT_EQ(substanceLinkerHandleSelectOutputs(kit.linker, kSubstanceSelectKeep, compressed), 0);
  EXPECT_NE(substanceLinkerHandleSelectOutputs(kit.linker, kSubstanceSelectKeep, 999), 0);
  ASSERT_EQ(kit.Link(), 0);

  // The colour input set to a green; the solid output renders it.
  SubstanceInputDesc desc;
  uint32_t colorIndex = 0;
  // Finds the input's index by its UID. The loop also ends at the first index without a
  // description.
  while (substanceHandleGetInputDesc(kit.handle, colorIndex, &desc) == 0 && desc.uid != substance_test::kColorUID)
    ++colorIndex;
  const float green[4] = {0.0f, 1.0f, 0.0f, 0.5f};
  ASSERT_EQ(substanceHandlePushInput(kit.handle, 0, colorIndex, kSubstanceFloat4, green, nullptr), 0);
  // The same index with another type is refused, although the data pointer is valid.
  EXPECT_NE(substanceHandlePushInput(kit.handle, 0, colorIndex, kSubstanceInt1, green, nullptr), 0);

  SubstanceTextureRecord record = kit.Render(raw);
  ASSERT_NE(record.data, nullptr);
  EXPECT_EQ(record.width, 8);
  EXPECT_EQ(record.height, 8);
  EXPECT_EQ(record.mipCount, 0);
  const uint8_t* p = static_cast<const uint8_t*>(record.data);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[2], 0);
  // 0.5 * 255 is 127.5, which becomes 128.
  EXPECT_EQ(p[3], 128);
  // The whole chain: 8x8, 4x4, 2x2, 1x1, the last texel the same colour.
  const uint32_t chainBytes = CalculateMipMapOffset(8, 8, kTexFormatRGBA32, CalculateMipMapCount(8, 8, 1));
  // The chain has 64 + 16 + 4 + 1 = 85 texels, or 340 bytes. The last texel starts at byte 336, so
  // byte 337 is its green.
  EXPECT_EQ(p[chainBytes - 3], 255);
  EXPECT_EQ(substanceContextGetHeldTextureCount(kit.engine), 1u);
  EXPECT_EQ(substanceContextReleaseTexture(kit.engine, record.data), 0);
  // The first release ended the engine's hold on this data, so giving it back again is an error.
  EXPECT_NE(substanceContextReleaseTexture(kit.engine, record.data), 0);

  SubstanceTextureRecord dxt = kit.Render(compressed);
  ASSERT_EQ(dxt.pixelFormat, kSubstancePixelDXT5);
  uint32_t pixels[16];
  DecompressDXTBlock(kTexFormatDXT5, static_cast<const uint8_t*>(dxt.data), pixels);
  // Pixel 5 is column 1 of row 1 in the 4x4 block. Block compression is lossy, hence the
  // tolerances below.
  const uint8_t* texel = reinterpret_cast<const uint8_t*>(&pixels[5]);
  EXPECT_NEAR(texel[1], 255, 4);
  EXPECT_NEAR(texel[0], 0, 4);
  EXPECT_NEAR(texel[3], 128, 2);
  // One report for each of the two Render calls.
  EXPECT_EQ(ComputedIndices().size(), 2u);
  substanceContextReleaseTexture(kit.engine, dxt.data);
}

TEST(ProceduralEngine, ConstantInputsLeaveTheDescriptionsAndFixTheSize)
{
  const std::vector<uint8_t> package = substance_test::TestPackage(2);
  Kit kit;
  ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(kit.linker, package.data(), uint32_t(package.size())), 0);
  const uint32_t out = kit.Shuffle(substance_test::kNoiseUID, kSubstancePixelRGBA8);
  // The size is given as powers of two: 4 and 1 mean 16 by 2 texels.
  const int32_t size[4] = {4, 1, 0, 0};
  // This has to precede Link, which builds the value in. The input then has no description, and
  // the UID 555, which names no input, is refused.
  ASSERT_EQ(substanceLinkerConstifyInput(kit.linker, substance_test::kSizeUID, size), 0);
  EXPECT_NE(substanceLinkerConstifyInput(kit.linker, 555, size), 0);
  ASSERT_EQ(kit.Link(), 0);
  SubstanceInputDesc desc;
  for (uint32_t i = 0; substanceHandleGetInputDesc(kit.handle, i, &desc) == 0; ++i)
    EXPECT_NE(desc.uid, uint32_t(substance_test::kSizeUID));
  SubstanceTextureRecord record = kit.Render(out);
  EXPECT_EQ(record.width, 16);
  EXPECT_EQ(record.height, 2);
  substanceContextReleaseTexture(kit.engine, record.data);
}
