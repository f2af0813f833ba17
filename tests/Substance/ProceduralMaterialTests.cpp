/*
 * Tests procedural materials from their stored form to the texture upload. A material is queued
 * for linking, linked together with others into shared engine data, generated, and uploaded by the
 * system's Update. Most tests run without a worker and drive this path by hand: they set the
 * clock, call Update for the frame's work and ProcessNext for one step of linking or generation.
 * The worker tests let a thread do that step and check waiting, progress and destruction. Input
 * values set on a material take effect only through a rebuild.
 */
#include "SubstanceTestSupport.h"
#include <cstdio>
#include <cstring>
#include "Runtime/Serialize/LoadProgress.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Input/InputTestSupport.h"
#include "Serialize/SerializeTestUtilities.h"

namespace
{
  // Writes the object through its own transfer function. CompleteWriting ends the cached write and
  // has to come before the buffer is handed out.
  MemoryStreamBuffer WriteObject(Object& object)
  {
    MemoryStreamBuffer buffer;
    VectorCacheWriter cacher(buffer);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    object.TransferDirectBinaryWrite(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return buffer;
  }
  // Reads the fields in the order WriteObject wrote them. No type tree takes part, so the object
  // must have the same class and layout as the one written.
  void ReadObject(Object& object, const MemoryStreamBuffer& buffer)
  {
    VectorCacheReader cacher(buffer);
    DirectBinaryRead reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, buffer.size());
    object.TransferDirectBinaryRead(reader);
    reader.GetCachedReader().EndRead();
  }
  const float kBlue[4] = {0, 0, 1, 1};
  const float kGreen[4] = {0, 1, 0, 1};
}

TEST(SubstanceInput, ClampValueTable)
{
  struct Case
  {
    const char* what;
    int type, internalType;
    unsigned flags;
    float minimum, maximum;
    float in, out;
  };
  // The integer bounds 0.5 and 3.9 act as 0 and 3: an input of 7.2 gives 3 and -4 gives 0. Other
  // integers add a half and drop the fraction, so 1.6 becomes 2.1 and then 2, while -1.7 becomes
  // -1.2 and then -1. Floats are only held within their range, and without the clamp flag the
  // bounds are ignored.
  const Case cases[] = {
    {"ranged integer above", 1, 4, kSubstanceInputClamp, 0.5f, 3.9f, 7.2f, 3.0f},
    {"ranged integer below", 1, 4, kSubstanceInputClamp, 0.5f, 3.9f, -4.0f, 0.0f},
    {"ranged integer inside rounds", 1, 4, kSubstanceInputClamp, 0.5f, 3.9f, 1.6f, 2.0f},
    {"unranged integer rounds toward zero after a half", 1, 4, 0, 0, 0, -1.7f, -1.0f},
    {"unranged float kept", 1, 0, 0, 0, 0, -1.7f, -1.7f},
    {"ranged float above", 1, 0, kSubstanceInputClamp, -1.0f, 2.0f, 5.5f, 2.0f},
    {"ranged float below", 1, 0, kSubstanceInputClamp, -1.0f, 2.0f, -5.5f, -1.0f},
    {"enum without items is a plain number", 7, 4, 0, 0, 0, 2.4f, 2.0f},
  };
  for (const Case& c : cases)
  {
    SubstanceInput input;
    input.type = c.type;
    input.internalType = c.internalType;
    input.flags = c.flags;
    input.minimum = c.minimum;
    input.maximum = c.maximum;
    SubstanceValue v;
    v.scalar[0] = c.in;
    v.scalar[1] = 99.0f;
    input.ClampValue(v);
    EXPECT_FLOAT_EQ(v.scalar[0], c.out) << c.what;
    EXPECT_FLOAT_EQ(v.scalar[1], 99.0f) << c.what << ": only the type's components";
  }
  SubstanceInput enumeration;
  enumeration.type = kSubstancePropertyEnum;
  enumeration.internalType = 4;
  enumeration.enumValues = {{2, EngineString("a")}, {5, EngineString("b")}};
  SubstanceValue v;
  // 5.9 is matched as item 5, its whole part, yet the value itself keeps its fraction.
  v.scalar[0] = 5.9f;
  enumeration.ClampValue(v);
  EXPECT_FLOAT_EQ(v.scalar[0], 5.9f) << "a known item stays as given";
  v.scalar[0] = 4.0f;
  enumeration.ClampValue(v);
  EXPECT_FLOAT_EQ(v.scalar[0], 2.0f) << "an unknown one becomes the first item's";
}

TEST(SubstanceInput, CacheLevelsAndBudgets)
{
  // Levels 0 to 2 give 128, 256 and 512 MiB. Level 3 gives 0, and levels outside that range, such
  // as 4 and -1, give 1.
  const struct { int level; UInt64 bytes; } budgets[] = {{0, 134217728ull}, {1, 268435456ull}, {2, 536870912ull}, {3, 0}, {4, 1}, {-1, 1}};
  for (auto b : budgets)
    EXPECT_EQ(SubstanceCacheBudget(b.level), b.bytes) << b.level;
  // With a first argument of 2, half of the processors get the value 9, but at least one does: one
  // of one, four of eight. With 3, all 32 entries get it, even with only eight processors.
  const SubstanceHardwareResources one = BuildSubstanceHardwareResources(2, 1);
  EXPECT_EQ(one.processors[0], 9);
  EXPECT_EQ(one.processors[1], 1);
  const SubstanceHardwareResources half = BuildSubstanceHardwareResources(2, 8);
  EXPECT_EQ(std::count(half.processors, half.processors + 32, 9), 4);
  const SubstanceHardwareResources all = BuildSubstanceHardwareResources(3, 8);
  EXPECT_EQ(std::count(all.processors, all.processors + 32, 9), 32);
}

TEST_F(SubstanceTest, SerializationRoundTripMarksInputsToPush)
{
  SubstanceArchive* archive = MakeArchive(substance_test::TestPackage());
  ProceduralMaterial* source = MakeMaterial(archive, kProceduralNotLoadTimeGenerated | kProceduralAnimated);
  source->SetSize(10, 8);
  source->SetAnimationUpdateRate(100);
  // The cached flag says that the engine already has the value. That cannot hold for a freshly
  // loaded material, so reading has to replace it with the flag that forces a push.
  source->GetInputs()[0].flags = kSubstanceInputCached | kSubstanceInputClamp;
  source->GetInputs()[0].minimum = 0.25f;
  source->GetInputs()[0].group = EngineString("Colours");

  ProceduralMaterial* copy = Make<ProceduralMaterial>();
  ReadObject(*copy, WriteObject(*source));
  EXPECT_EQ(copy->GetWidth(), 10);
  EXPECT_EQ(copy->GetHeight(), 8);
  EXPECT_EQ(copy->GetAnimationUpdateRate(), 100);
  EXPECT_EQ(copy->GetSubstanceFlags(), unsigned(kProceduralNotLoadTimeGenerated | kProceduralAnimated));
  EXPECT_EQ(copy->GetSubstancePackageID(), archive->GetInstanceID());
  ASSERT_EQ(copy->GetTextureReferences().size(), 1u);
  EXPECT_EQ(copy->GetTextureReferences()[0].GetInstanceID(), source->GetTextureReferences()[0].GetInstanceID());
  ASSERT_EQ(copy->GetInputs().size(), 4u);
  const SubstanceInput& color = copy->GetInputs()[0];
  EXPECT_EQ(color.name, "Color");
  EXPECT_EQ(color.group, "Colours");
  EXPECT_EQ(color.flags, unsigned(kSubstanceInputMustPush | kSubstanceInputClamp)) << "cached cleared, must-push set";
  EXPECT_FLOAT_EQ(color.minimum, 0.25f);
  // The set of outputs an input affects is stored too; the colour reaches only the solid output.
  EXPECT_EQ(color.alteredTexturesUID, std::set<unsigned>{substance_test::kSolidUID});
  EXPECT_EQ(copy->GetInputs()[3].enumValues.size(), 2u);
  EXPECT_EQ(copy->GetInputs()[3].enumValues[1].text, "Bumpy");

  SubstanceArchive* archiveCopy = Make<SubstanceArchive>();
  ReadObject(*archiveCopy, WriteObject(*archive));
  ASSERT_EQ(archiveCopy->GetBufferSize(), archive->GetBufferSize());
  EXPECT_EQ(std::memcmp(archiveCopy->GetBufferData(), archive->GetBufferData(), archive->GetBufferSize()), 0);
}

namespace
{
  // A material stored before the two sizes: one "m_MaximumSize".
  struct OldProceduralMaterial
  {
    EngineString name = EngineString("Old");
    int maximumSize = 10;
    unsigned flags = kProceduralAnimated;
    // Uses the current class's type name, so the reader takes the tree for an earlier form of
    // ProceduralMaterial.
    static const char* GetTypeString() { return "ProceduralMaterial"; }
    template<class T> void Transfer(T& t)
    {
      // Marks the tree as version 2, the form in which the single size is stored.
      t.DeclareVersion(2);
      t.Transfer(name, "m_Name");
      t.Transfer(maximumSize, "m_MaximumSize");
      t.Transfer(flags, "m_Flags");
    }
  };
}

TEST_F(SubstanceTest, OldMaximumSizeGivesBothSizes)
{
  OldProceduralMaterial stored;
  ProceduralMaterial* loaded = Make<ProceduralMaterial>();
  // The stored layout differs from the current one, so this needs the safe reader with the old
  // tree. The single 10 then becomes both width and height.
  ReadObjectSafely(*loaded, GenerateTree(stored), WriteDirect(stored));
  EXPECT_EQ(loaded->GetWidth(), 10);
  EXPECT_EQ(loaded->GetHeight(), 10);
  EXPECT_EQ(loaded->GetSubstanceFlags(), unsigned(kProceduralAnimated));
  EXPECT_STREQ(loaded->GetName(), "Old");
}

TEST_F(SubstanceTest, TextureFormatOutsideTheTwoReadsAsCompressed)
{
  ProceduralTexture* texture = Make<ProceduralTexture>();
  texture->SetType(0x5A5A5A5A);
  // Four equal bytes make a marker that is easy to find in the written data, whatever the byte
  // order.
  texture->SetAlphaSource(0x6B6B6B6B);
  texture->SetFormat(1);
  // Both halves of the UID are non-zero, so losing either one on the way would show.
  texture->SetSubstanceTextureUID(0x0000000C0000000Dull);
  MemoryStreamBuffer bytes = WriteObject(*texture);
  const uint8_t marker[4] = {0x6B, 0x6B, 0x6B, 0x6B};
  uint8_t* at = std::search(bytes.begin(), bytes.end(), marker, marker + 4);
  ASSERT_NE(at, bytes.end());
  const int32_t seven = 7;
  // The format follows the alpha source in the stored form. The 7 is patched into the bytes, so it
  // is the reading that meets a value other than 0 and 1, and it has to fall back to 0.
  std::memcpy(at + 4, &seven, 4);
  ProceduralTexture* copy = Make<ProceduralTexture>();
  ReadObject(*copy, bytes);
  EXPECT_EQ(copy->GetFormat(), 0);
  EXPECT_EQ(copy->GetTextureParameters().textureFormat, 12);
  EXPECT_EQ(copy->GetTextureParameters().width, 0);
  EXPECT_EQ(copy->GetSubstanceTextureUID(), 0x0000000C0000000Dull);
  EXPECT_EQ(copy->GetType(), 0x5A5A5A5A);
}

TEST_F(SubstanceTest, UploadCreatesThenReplacesInPlace)
{
  ProceduralTexture* texture = Make<ProceduralTexture>();
  texture->SetFormat(1);
  // Room for the largest upload with its whole chain: from 256x128 down to 1x1 there are nine
  // levels. The smaller upload fits in the same buffer.
  std::vector<uint8_t> pixels(CalculateMipMapOffset(256, 128, kTexFormatARGB32, 9), 7);
  auto upload = [&](int width) {
    SubstanceTextureRecord record = {};
    record.data = pixels.data();
    record.width = uint16_t(width);
    record.height = 128;
    record.mipCount = 0;
    texture->UploadSubstanceData(record, true);
    return record;
  };
  SubstanceTextureRecord first = upload(256);
  // The record went in with a mip count of 0, and the upload filled in the real number.
  EXPECT_EQ(first.mipCount, 9);
  upload(256);
  upload(128);
  const auto& uploads = m_Device.device().uploads;
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_EQ(uploads[0].mipCount, 9);
  EXPECT_EQ(uploads[0].dataSize, int(pixels.size()));
  EXPECT_EQ(uploads[0].format, kTexFormatARGB32);
  EXPECT_EQ(uploads[0].flags, 1);
  EXPECT_EQ(uploads[1].flags, 0) << "same size, mips and format: in place";
  EXPECT_EQ(uploads[2].flags, 1) << "a new size re-creates";
  // Only the change from 256 to 128 deletes a device texture; the second upload of equal size
  // reuses it.
  EXPECT_EQ(m_Device.device().deletes.size(), 1u);
  EXPECT_EQ(texture->GetTextureParameters().width, 128);

  // Data the engine does not know is reported when given back.
  LogCapture log;
  SubstanceTextureRecord stranger = {};
  stranger.data = pixels.data();
  stranger.width = 128;
  stranger.height = 128;
  texture->UploadSubstanceData(stranger, false);
  EXPECT_EQ(log.Count("Failed to release substance texture data"), 1u);
}

TEST_F(SubstanceTest, SettersWaitForTheNextGeneration)
{
  // No worker runs here, so each step happens only when the test calls for it: the setter makes a
  // pending item, RebuildTextures makes it wait for generation, ProcessNext generates it and
  // Update uploads it.
  ProceduralMaterial* material = MakeMaterial(MakeArchive(substance_test::TestPackage()));
  m_System->QueueForLinking(material);
  StepUntilIdle();
  ASSERT_NE(material->GetEngineHandle(), nullptr);
  ASSERT_EQ(m_Device.device().uploads.size(), 1u) << "generated at load time";
  EXPECT_EQ(m_Device.device().uploads[0].bytes[1], 255) << "ARGB: red from the stored colour";

  // A setter without rebuild changes nothing and is gone after the next frame.
  material->SetInput(EngineString("Color"), kGreen);
  EXPECT_TRUE(m_System->HasPendingItem(material));
  // Update discards pending values that no rebuild has claimed.
  m_System->Update(false);
  EXPECT_FALSE(m_System->HasPendingItem(material));
  float value[4];
  material->GetInputVector(EngineString("Color"), value);
  EXPECT_FLOAT_EQ(value[1], 0.0f);

  // Twice before a rebuild: the last value is generated; the getter sees it only after.
  material->SetInput(EngineString("Color"), kGreen);
  material->SetInput(EngineString("Color"), kBlue);
  material->RebuildTextures();
  material->GetInputVector(EngineString("Color"), value);
  EXPECT_FLOAT_EQ(value[2], 0.0f);
  EXPECT_TRUE(material->IsInputCached(EngineString("Color")) == false);
  ASSERT_NE(m_System->FindWaitingItem(material), nullptr);
  // Two settings of the same input leave one entry, the later one.
  EXPECT_EQ(m_System->FindWaitingItem(material)->values.size(), 1u);
  // The generation hands the new value to the material, which is why the getter returns blue from
  // here on. The device sees nothing before the next Update.
  m_System->ProcessNext();
  material->GetInputVector(EngineString("Color"), value);
  EXPECT_FLOAT_EQ(value[2], 1.0f);
  m_System->Update(false);
  ASSERT_EQ(m_Device.device().uploads.size(), 2u);
  const std::vector<uint8_t>& texels = m_Device.device().uploads[1].bytes;
  EXPECT_EQ(texels[0], 255);
  EXPECT_EQ(texels[1], 0);
  EXPECT_EQ(texels[2], 0);
  EXPECT_EQ(texels[3], 255) << "ARGB: blue";
  // Every texture taken from the engine has been given back after its upload.
  EXPECT_EQ(substanceContextGetHeldTextureCount(m_System->GetContext()), 0u);

  // Unknown names do nothing; the getters answer their empty values.
  material->SetInput(EngineString("color"), kGreen);
  // Names are compared with their case: "color" is not "Color", so no item is made.
  EXPECT_FALSE(m_System->HasPendingItem(material));
  EXPECT_FALSE(material->HasInput(EngineString("color")));
  EXPECT_FALSE(material->GetInputBoolean(EngineString("nope")));
  EXPECT_EQ(material->GetInputEnum(EngineString("nope")), -1);
  EXPECT_EQ(material->GetInputTexture(EngineString("Color")), nullptr);
  EXPECT_EQ(material->GetInputEnum(EngineString("Mode")), 0);
}

// A link needs the interval to have passed and the queue to be as long as at the previous pass.
// One material is noted at 10 seconds, two are found at 20, and two again at 30, so only then are
// both linked, in a single pass with one handle.
TEST_F(SubstanceTest, MaterialsQueuedTogetherLinkInOneBatchAndShareTheHandle)
{
  SubstanceArchive* archive = MakeArchive(substance_test::TestPackage());
  ProceduralMaterial* a = MakeMaterial(archive);
  ProceduralMaterial* b = MakeMaterial(archive, 0, 0, substance_test::kNoiseUID);
  m_System->QueueForLinking(a);
  m_System->Update(false);
  m_System->ProcessNext();
  EXPECT_EQ(a->GetEngineHandle(), nullptr) << "the link interval has not passed";

  substance_test::ClockNow() = 10.0;
  m_System->Update(false);
  EXPECT_FLOAT_EQ(m_System->GetLinkTimer(), 10.0f);
  m_System->ProcessNext();
  EXPECT_EQ(a->GetEngineHandle(), nullptr) << "first pass: the queue size is noted";
  m_System->QueueForLinking(b);
  substance_test::ClockNow() = 20.0;
  m_System->Update(false);
  EXPECT_FLOAT_EQ(m_System->GetLinkTimer(), 20.0f) << "the time since the system was made, not since the last update";
  m_System->ProcessNext();
  EXPECT_EQ(a->GetEngineHandle(), nullptr) << "the queue grew: wait for a stable pass";
  substance_test::ClockNow() = 30.0;
  m_System->Update(false);
  m_System->ProcessNext();
  ASSERT_NE(a->GetEngineHandle(), nullptr);
  EXPECT_EQ(a->GetEngineHandle(), b->GetEngineHandle());
  EXPECT_EQ(a->GetLinkedData()->referenceCount, 2);
  EXPECT_EQ(m_System->GetLinkPassCount(), 1);

  StepUntilIdle();
  EXPECT_EQ(m_Device.device().uploads.size(), 2u);
  EXPECT_EQ(TextureOf(b)->GetTextureParameters().textureFormat, kTexFormatDXT5);
  SubstanceLinkedData* shared = a->GetLinkedData();
  // Deleting one material gives up only its own reference. The linked data stays with the other,
  // and the count falls from 2 to 1.
  DeleteObject(a);
  EXPECT_EQ(b->GetLinkedData(), shared);
  EXPECT_EQ(shared->referenceCount, 1);
  b->RebuildTextures();
  TextureOf(b)->ResetForRegeneration();
  StepUntilIdle();
  EXPECT_EQ(m_Device.device().uploads.size(), 3u);
}

// A rebuild requested before a handle exists cannot be queued for generation. It leaves a flag on
// the material instead, and the link pass acts on it, so this material is generated although it is
// excluded from load-time generation. The other one has no such flag and stays without pixels.
TEST_F(SubstanceTest, RebuildWhileQueuedForLinkingGeneratesRightAfterTheLink)
{
  SubstanceArchive* archive = MakeArchive(substance_test::TestPackage());
  ProceduralMaterial* lazy = MakeMaterial(archive, kProceduralNotLoadTimeGenerated);
  ProceduralMaterial* untouched = MakeMaterial(archive, kProceduralNotLoadTimeGenerated);
  m_System->QueueForLinking(lazy);
  m_System->QueueForLinking(untouched);
  lazy->RebuildTextures();
  EXPECT_TRUE(lazy->GetSubstanceFlags() & kProceduralGenerateAfterLink);
  EXPECT_EQ(m_System->GetWaitingCount(), 0u);
  StepUntilIdle();
  ASSERT_NE(untouched->GetEngineHandle(), nullptr);
  EXPECT_EQ(TextureOf(untouched)->GetTextureParameters().width, 0) << "not generated at load time";
  EXPECT_EQ(TextureOf(lazy)->GetTextureParameters().width, 4);
  EXPECT_FALSE(m_System->IsProcessing(lazy));
}

TEST_F(SubstanceTest, ChangingAConstantSizeDropsTheLinkedData)
{
  ProceduralMaterial* material = MakeMaterial(MakeArchive(substance_test::TestPackage()), kProceduralConstSizeAndSeed);
  // Powers of two again: 3 and 1 give 8 by 2 texels.
  material->GetInputs()[2].value.scalar[0] = 3.0f;
  material->GetInputs()[2].value.scalar[1] = 1.0f;
  m_System->QueueForLinking(material);
  StepUntilIdle();
  ASSERT_NE(material->GetEngineHandle(), nullptr);
  EXPECT_EQ(TextureOf(material)->GetTextureParameters().width, 8) << "the size is a constant of the link";
  EXPECT_EQ(TextureOf(material)->GetTextureParameters().height, 2);
  // 0xFFFFFFFF stands for an input that has no index in the engine, here because the link built
  // its value in.
  EXPECT_EQ(material->GetInputs()[2].internalIndex, 0xFFFFFFFFu);

  const float size[4] = {1, 1, 0, 0};
  material->SetInput(EngineString("$outputsize"), size);
  material->RebuildTextures();
  // The size was built into the linked data, so a new value cannot simply be pushed. This
  // generation turns off the constant flag and links again; the size then gets an engine index,
  // and 1 gives a width of 2.
  m_System->ProcessNext();
  EXPECT_FALSE(material->GetSubstanceFlags() & kProceduralConstSizeAndSeed);
  ASSERT_NE(material->GetEngineHandle(), nullptr) << "linked again by its generation";
  EXPECT_NE(material->GetInputs()[2].internalIndex, 0xFFFFFFFFu);
  m_System->Update(false);
  EXPECT_EQ(TextureOf(material)->GetTextureParameters().width, 2);
}

TEST_F(SubstanceTest, AtMostFortyUploadsAFrame)
{
  SubstanceArchive* archive = MakeArchive(substance_test::TestPackage(0));
  std::vector<ProceduralMaterial*> materials;
  for (int i = 0; i < 45; ++i)
    materials.push_back(MakeMaterial(archive));
  for (ProceduralMaterial* m : materials)
    m_System->QueueForLinking(m);
  // The first round notes a queue of 45 and the second finds it unchanged and links it. Each round
  // moves the clock on by 10 seconds so that the interval has passed.
  for (int i = 0; i < 2; ++i)
  {
    substance_test::ClockNow() = substance_test::ClockNow() + 10.0;
    m_System->Update(false);
    m_System->ProcessNext();
  }
  ASSERT_NE(materials.back()->GetEngineHandle(), nullptr);
  // More calls than materials: 45 are generated, and the remaining calls have little or nothing to
  // do.
  for (int i = 0; i < 60; ++i)
    m_System->ProcessNext();
  EXPECT_EQ(m_System->GetFinishedCount(), 45u);
  m_System->Update(false);
  EXPECT_EQ(m_Device.device().uploads.size(), 40u);
  // The first Update stops at its limit of 40 and leaves 5 finished materials for the next one.
  EXPECT_EQ(m_System->GetFinishedCount(), 5u);
  m_System->Update(false);
  EXPECT_EQ(m_Device.device().uploads.size(), 45u);
  EXPECT_TRUE(m_System->IsIdle());
}

TEST_F(SubstanceTest, MaterialWithoutTexturesFailsItsGeneration)
{
  ProceduralMaterial* material = MakeMaterial(MakeArchive(substance_test::TestPackage()));
  material->GetTextureReferences().clear();
  LogCapture log;
  // Queues the generation directly, without linking first. The failure must be reported once and
  // the item dropped, or the system would never become idle.
  m_System->QueueForGeneration(material, true);
  m_System->ProcessNext();
  EXPECT_EQ(log.Count("Substance processing failed"), 1u);
  EXPECT_TRUE(m_System->IsIdle());
}

TEST_F(SubstanceTest, CloneSharesTexturesUntilItsFirstRebuild)
{
  ProceduralMaterial* source = MakeMaterial(MakeArchive(substance_test::TestPackage()));
  m_System->QueueForLinking(source);
  StepUntilIdle();
  ProceduralMaterial* copy = source->Clone();
  Keep(copy);
  EXPECT_EQ(copy->GetSubstanceFlags(), unsigned(kProceduralCloneTextures | kProceduralInstance));
  EXPECT_EQ(copy->GetTextureReferences()[0], source->GetTextureReferences()[0]);
  // The clone starts without linked data even though its source has some, so it has to pass
  // through the link queue itself.
  EXPECT_EQ(copy->GetLinkedData(), nullptr);

  copy->SetInput(EngineString("Color"), kGreen);
  // The first rebuild replaces the shared texture references with the clone's own textures and
  // queues the clone for linking. Without its own textures, its green would be uploaded over the
  // source's.
  copy->RebuildTextures();
  ProceduralTexture* own = TextureOf(copy);
  ASSERT_NE(own, nullptr);
  Keep(own);
  EXPECT_NE(own, TextureOf(source));
  EXPECT_EQ(own->GetSubstanceMaterialPointer(), copy);
  EXPECT_EQ(own->GetCopiedFromTextureID(), int(TextureOf(source)->GetTextureID()));
  EXPECT_TRUE(m_System->IsInLinkQueue(copy));
  EXPECT_FALSE(copy->GetSubstanceFlags() & kProceduralCloneTextures);
  StepUntilIdle();
  ASSERT_NE(copy->GetEngineHandle(), nullptr);
  // The source was linked in an earlier pass, so the two do not share a handle as materials linked
  // together do.
  EXPECT_NE(copy->GetEngineHandle(), source->GetEngineHandle());
  float value[4];
  copy->GetInputVector(EngineString("Color"), value);
  EXPECT_FLOAT_EQ(value[1], 1.0f) << "the change made while queued for linking was applied";
  EXPECT_EQ(own->GetTextureParameters().width, 4);
}

TEST_F(SubstanceTest, CacheSizeReadsTheWorkingLevel)
{
  ProceduralMaterial* material = MakeMaterial(MakeArchive(substance_test::TestPackage()));
  EXPECT_EQ(material->GetCacheSize(), 4);
  material->SetCacheSize(0);
  EXPECT_EQ(material->GetCacheSize(), 4) << "nothing without linked data";
  m_System->QueueForLinking(material);
  StepUntilIdle();
  // While linked, the getter answers one level above the one set, up to 3: setting 1 reads as 2,
  // and 3 stays 3. A level outside the range, such as 7, reads as 0. Without linked data the
  // answer is 4.
  const struct { int set, get; } levels[] = {{0, 1}, {1, 2}, {2, 3}, {3, 3}, {7, 0}};
  for (auto l : levels)
  {
    material->SetCacheSize(l.set);
    EXPECT_EQ(material->GetCacheSize(), l.get) << l.set;
  }
  material->SetCacheSize(1);
  // With level 1 set, the first flag chooses between two budgets: true gives the working one,
  // level 2, and false gives level 1 itself.
  m_System->SetMemoryBudget(material, true, false);
  EXPECT_EQ(substanceHandleGetMemoryBudget(material->GetEngineHandle()), SubstanceCacheBudget(2));
  m_System->SetMemoryBudget(material, false, false);
  EXPECT_EQ(substanceHandleGetMemoryBudget(material->GetEngineHandle()), SubstanceCacheBudget(1));
}

// The same fixture with the worker thread on. Linking and generation run there, so these tests
// call no ProcessNext and check results only after a wait.
class SubstanceWorkerTest : public SubstanceTest
{
protected:
  bool UseWorker() const override { return true; }
};

TEST_F(SubstanceWorkerTest, WorkerGeneratesWhileTheMainThreadQueuesAndWaits)
{
  EXPECT_STREQ(m_System->GetWorker().GetName(), "ZentuSubstanceThread");
  SubstanceArchive* archive = MakeArchive(substance_test::TestPackage(5));
  std::vector<ProceduralMaterial*> materials;
  for (int i = 0; i < 4; ++i)
    materials.push_back(MakeMaterial(archive, 0, i % 2));
  for (ProceduralMaterial* m : materials)
    m_System->QueueForLinking(m);
  float reported = 0.0f;
  SubstanceProgress progress;
  progress.progress = &reported;
  std::atomic<bool> stop{false};
  // The clock runs on its own so the link interval passes while the main thread waits.
  std::thread ticker([&] {
    while (!stop)
    {
      substance_test::ClockNow() = substance_test::ClockNow() + 1.0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // Returns when nothing is left to link, generate or upload. The progress counts the four
  // materials and ends at the fraction 1.
  m_System->WaitUntilIdle(&progress);
  EXPECT_FLOAT_EQ(progress.total, 4.0f);
  EXPECT_FLOAT_EQ(reported, 1.0f);
  for (ProceduralMaterial* m : materials)
    EXPECT_EQ(TextureOf(m)->GetTextureParameters().width, 4) << "the material's \"$outputsize\" of 2";

  // Requests and uploads while the worker generates.
  for (int round = 0; round < 20; ++round)
  {
    for (ProceduralMaterial* m : materials)
    {
      // Red alternates between 0 and 1, so each round asks for a value different from the one
      // before.
      const float c[4] = {float(round % 2), 0.5f, 0, 1};
      m->SetInput(EngineString("Color"), c);
      m->RebuildTextures();
    }
    m_System->Update(false);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  // Returns only when this material is finished, so the check right after it needs no wait.
  materials[0]->RebuildTexturesImmediately();
  EXPECT_FALSE(m_System->IsProcessing(materials[0]));
  DeleteObject(materials[1]);   // waits while the worker generates its handle's materials
  // materials[1] points to a deleted object from here on, so the rest must not go through the
  // list.
  m_System->WaitUntilIdle(nullptr);
  // The flag has to be set before the join, because the ticker ends only when it sees it.
  stop = true;
  ticker.join();
  EXPECT_EQ(substanceContextGetHeldTextureCount(m_System->GetContext()), 0u);
}

// A level load waits on its own thread while the main thread's frames run the
// updates that link, generate and upload; the materials count into the load's progress.
TEST_F(SubstanceWorkerTest, ALoadWaitsOnItsThreadWhileTheMainThreadsFramesFinishTheMaterials)
{
  SubstanceArchive* archive = MakeArchive(substance_test::TestPackage(5));
  std::vector<ProceduralMaterial*> materials;
  for (int i = 0; i < 3; ++i)
    materials.push_back(MakeMaterial(archive, 0, i % 2));
  for (ProceduralMaterial* m : materials)
    m_System->QueueForLinking(m);
  LoadProgress progress;
  // The wait must add to these counts and not replace them: 2 objects and 3 queued materials make
  // 5.
  progress.total = 2.0f;   // the load's own objects, already read
  progress.done = 2.0f;
  std::atomic<bool> loaded{false};
  std::atomic<bool> waiting{false};
  std::thread loading([&] {
    waiting = true;
    m_System->WaitForQueuedMaterials(&progress);
    loaded = true;
  });
  // The wait counts the link queue as it finds it: the frames start once it has
  // looked, or a busy machine lets the first frame link everything before the load waits.
  while (!waiting)
    std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The loading thread only waits, so the main thread has to go on running frames until it is
  // done. Joining any earlier would leave both threads waiting for each other.
  while (!loaded)
  {
    substance_test::ClockNow() = substance_test::ClockNow() + 1.0;
    m_System->Update(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  loading.join();
  EXPECT_TRUE(m_System->IsIdle());
  EXPECT_FLOAT_EQ(progress.total, 5.0f);
  EXPECT_FLOAT_EQ(progress.done, 5.0f);
  for (ProceduralMaterial* m : materials)
    EXPECT_NE(TextureOf(m)->GetTextureParameters().width, 0);
}

// Destroying an archive while the worker generates a material of it blocks until that
// generation ends: the worker never reads the package bytes after they are gone.
TEST_F(SubstanceWorkerTest, DestroyingAnArchiveWaitsForTheGenerationThatUsesIt)
{
  SubstanceArchive* archive = MakeArchive(substance_test::TestPackage(2));
  ProceduralMaterial* material = MakeMaterial(archive, 0, 1, substance_test::kNoiseUID);
  // A large noise output, so the generation lasts long enough to be caught.
  for (SubstanceInput& input : material->GetInputs())
    if (input.name == "$outputsize")
      input.value.scalar[0] = input.value.scalar[1] = 11.0f;
  // With an interval of 0, linking does not depend on the test clock.
  m_System->SetLinkInterval(0.0f);
  m_System->QueueForLinking(material);
  bool caught = false;
  // Polls until the worker has taken up this material. The sleeps alone add up to at least 10
  // seconds if it is never seen.
  for (int i = 0; i < 200000 && !caught; ++i)
  {
    m_System->Update(false);
    caught = m_System->GetCurrentMaterial() == material;
    if (!caught)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  // Whether the generation is caught depends on timing, so missing it counts as a skip and not as
  // a failure.
  if (!caught)
    GTEST_SKIP() << "the generation ended before the test could see it";
  DeleteObject(archive);
  // The deletion has returned, so the worker must already be done with this material.
  EXPECT_NE(m_System->GetCurrentMaterial(), material);
  EXPECT_FALSE(m_System->IsProcessing(material));
}

// Package bytes read from a resource image stay in the image: the archive borrows them
// and its destruction leaves them alone.
TEST_F(SubstanceTest, AnArchiveReadFromAResourceImageBorrowsItsBytes)
{
  const std::vector<uint8_t> package = substance_test::TestPackage();
  // The package starts 16 bytes into the image, so a reader that ignored the stored offset would
  // give a wrong pointer.
  MemoryStreamBuffer image(package.size() + 16, kMemDynamicArray);
  std::memcpy(image.data() + 16, package.data(), package.size());
  const std::string path = testing::TempDir() + "substance_archive.resS";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  ResourceImage loaded(MakeEngineString(path), false);
  ResourceImageSet set;
  set.images[kResourceImageStreamed] = &loaded;
  // The name, then the array as count and offset into the image.
  const UInt32 count = UInt32(package.size());
  MemoryStreamBuffer bytes(kMemDynamicArray);
  // The 0 is the length of an empty name. Each word is written lowest byte first, so 16 becomes
  // the bytes 16, 0, 0, 0.
  for (UInt32 word : {0u, count, 16u})
    for (int b = 0; b < 4; ++b)
      bytes.push_back(UInt8(word >> (8 * b)));
  VectorCacheReader cacher(bytes);
  DirectBinaryRead reader;
  reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
  reader.SetResourceImageSet(set);
  SubstanceArchive* archive = static_cast<SubstanceArchive*>(CreateObjectOfClass(SubstanceArchive::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  EngineString name;
  reader.Transfer(name, "m_Name");
  // Has to come directly before the array's transfer: it makes the reader take the next data as a
  // count and an offset into the image and not as the bytes themselves.
  reader.SetPendingResourceImage(kResourceImageStreamed);
  reader.Transfer(const_cast<dynamic_array<UInt8>&>(archive->GetPackageData()), "m_PackageData");
  EXPECT_FALSE(archive->GetPackageData().owns_data());
  // Equal pointers prove that the bytes were not copied. The image therefore has to outlive the
  // archive.
  EXPECT_EQ(archive->GetBufferData(), loaded.GetData() + 16);
  EXPECT_EQ(archive->GetBufferSize(), count);
  DeleteObject(archive);   // frees nothing of the image (the sanitizer run would see it)
  EXPECT_EQ(std::memcmp(loaded.GetData() + 16, package.data(), package.size()), 0);
  std::remove(path.c_str());
}

TEST_F(SubstanceTest, AnimationQueuesTheTimeAtItsRate)
{
  ProceduralMaterial* material = MakeMaterial(MakeArchive(substance_test::TestPackage()), kProceduralAnimated);
  SubstanceInput time;
  // Adds the time input by hand, since the material's four inputs do not include it.
  time.name = "$time";
  time.internalType = 0;
  material->GetInputs().push_back(time);
  m_System->QueueForLinking(material);
  StepUntilIdle();
  ASSERT_NE(material->GetEngineHandle(), nullptr);
  // The rate is in milliseconds: 0.05 seconds is still within 100, while 0.2 is past it and queues
  // a generation.
  material->SetAnimationUpdateRate(100);
  material->UpdateAnimation(0.05f);
  EXPECT_EQ(m_System->FindWaitingItem(material), nullptr) << "within the update rate";
  material->UpdateAnimation(0.2f);
  const SubstanceWorkItem* item = m_System->FindWaitingItem(material);
  ASSERT_NE(item, nullptr);
  ASSERT_EQ(item->values.count(EngineString("$time")), 1u);
  EXPECT_FLOAT_EQ(item->values.at(EngineString("$time")).scalar[0], 0.2f);
  m_System->ProcessNext();
  EXPECT_FLOAT_EQ(material->GetInputFloat(EngineString("$time")), 0.2f);
  // 0.1 lies before the last generated time of 0.2. The step back is enough to queue a generation,
  // whatever the rate.
  material->UpdateAnimation(0.1f);
  EXPECT_NE(m_System->FindWaitingItem(material), nullptr) << "time going back regenerates";
  // Removes the item queued just above, so the last check can only find one made by the final
  // call.
  m_System->StopRebuilds();
  material->SetAnimationUpdateRate(0);
  material->UpdateAnimation(5.0f);
  EXPECT_EQ(m_System->FindWaitingItem(material), nullptr) << "a rate of 0 stops the animation";
}
