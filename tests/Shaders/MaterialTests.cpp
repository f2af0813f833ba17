// Materials: the shader stand-in, queues, instances, colour spaces, property
// setters, pass indices and the pass cache behind the threaded device.
#include <cmath>
#include <memory>
#include <string>
#include <vector>
#include "ShaderMaterialTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Shaders/Pass.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Serialize/GenerateTypeTree.h"
#include "Runtime/Serialize/MemoryStreamBuffer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Support/SafeRead.h"

namespace
{
class MaterialTest : public ShaderSystemTest<>
{
};

int Id(const char* name) { return FastPropertyName(name).index; }
}

TEST_F(MaterialTest, AMissingShaderDrawsWithTheDefaultOneAndKeepsTheSavedValues)
{
  Shader* shader = MakeShader(kTwoPassText);
  Material* material = MakeMaterial(shader);
  // Writes to the saved values directly, past the setters, so the property sheet doesn't follow
  // until the material is awakened or rebuilt.
  material->GetSavedProperties().m_Floats[FastPropertyName("_Shininess")] = 0.25f;
  // The shader goes away before Awake, so the material finds its reference unresolved, as with a
  // lost asset.
  DeleteObject(shader);
  material->Awake(kAwakeDidLoad);
  EXPECT_EQ(material->GetShader(), GetDefaultShader());
  // The default shader has one pass where the lost one had two, so pass indices valid before may
  // no longer be.
  EXPECT_EQ(material->GetPassCount(), 1);
  EXPECT_EQ(material->GetRenderQueue(), 2000);
  EXPECT_NE(material->SetPass(0), nullptr) << "the magenta pass is set";
  EXPECT_EQ(material->GetSavedProperties().m_Floats.at(FastPropertyName("_Shininess")), 0.25f);
  EXPECT_EQ(material->GetSavedProperties().m_Colors.size(), 1u);
}

TEST_F(MaterialTest, AnOlderStoredMaterialKeepsItsShaderButTakesTheShadersDefaults)
{
  Material* stored = MakeMaterial(MakeShader(kTwoPassText));
  stored->GetSavedProperties().m_Floats[FastPropertyName("_Shininess")] = 0.9f;
  stored->GetSavedProperties().m_Floats[FastPropertyName("_Undeclared")] = 4.0f;
  MemoryStreamBuffer bytes;
  {
    VectorCacheWriter cacher(bytes);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    stored->TransferDirectBinaryWrite(writer);
    // The writer works through a cache, so writing has to be completed before the bytes can be
    // read.
    writer.GetCachedWriter().CompleteWriting();
  }
  TypeTree tree;
  GenerateTypeTree(*stored, tree);
  EXPECT_EQ(tree.m_Version, 3);
  for (int version : {3, 2})
  {
    SCOPED_TRACE(version);
    // Only the version number in the tree changes; the bytes are the same for both reads. Any
    // difference in the result is therefore due to the conversion.
    tree.m_Version = version;
    Material* read = Keep(static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault)));
    read->Reset();   // as the loader does before a safe read
    SafeReadObject(*read, tree, bytes);
    read->Awake(kAwakeDidLoad);
    EXPECT_EQ(read->GetShaderID(), stored->GetShaderID());
    // Version 3 gives back the saved 0.9. Version 2 keeps the shader reference but drops the saved
    // values, so the shader's own default of 0.5 appears.
    EXPECT_FLOAT_EQ(read->GetFloat(Id("_Shininess")), version == 3 ? 0.9f : 0.5f);
    EXPECT_EQ(read->GetSavedProperties().m_Floats.count(FastPropertyName("_Undeclared")), version == 3 ? 1u : 0u)
      << "a value the shader does not declare is kept, and written back";
  }
}

TEST_F(MaterialTest, AScriptQueueIsFixedForEverEvenWithoutShader)
{
  Material* material = MakeMaterial(MakeShader(kTwoPassText));
  material->SetCustomRenderQueue(3000);
  EXPECT_EQ(material->GetRenderQueue(), 3000);
  material->SetShader(MakeShader("Shader \"Glass\" { SubShader { Tags { \"Queue\" = \"Transparent+1\" } Pass { } } }"));
  // The new shader's queue would be 3001; the number set by script wins and stays 3000.
  EXPECT_EQ(material->GetRenderQueue(), 3000);
  material->SetShader(nullptr);
  EXPECT_EQ(material->GetRenderQueue(), 3000);
  // One that follows its shader takes the new shader's queue.
  Material* following = MakeMaterial(MakeShader(kTwoPassText));
  following->SetShader(MakeShader("Shader \"Glass2\" { SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } } }"));
  EXPECT_EQ(following->GetRenderQueue(), 3000);
  following->SetShader(nullptr);
  EXPECT_EQ(following->GetRenderQueue(), 2000) << "the default shader's queue";
}

TEST_F(MaterialTest, EachOwnerGetsItsOwnInstance)
{
  Material* shared = MakeMaterial(MakeShader(kTwoPassText));
  shared->SetName("Stone");
  shared->SetCustomRenderQueue(2100);
  // Two further materials serve merely as owners; what counts here is that each is an object with
  // its own instance id.
  Object* first = Keep(NewMaterial(kAwakeInstantiateOrCreate, kMemBaseObject));
  Object* second = Keep(NewMaterial(kAwakeInstantiateOrCreate, kMemBaseObject));
  Material* a = Keep(Material::InstantiateForOwner(shared, first));
  Material* b = Keep(Material::InstantiateForOwner(shared, second));
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, shared);
  EXPECT_NE(a, b);
  EXPECT_STREQ(a->GetName(), "Stone (Instance)");
  EXPECT_STREQ(b->GetName(), "Stone (Instance)");
  EXPECT_EQ(a->GetShader(), shared->GetShader());
  EXPECT_EQ(a->GetRawRenderQueue(), shared->GetRawRenderQueue()) << "the fixed queue is copied";
  // Asking again with a copy that already belongs to this owner returns it unchanged. Otherwise
  // every request would create another copy and add another "(Instance)" to the name.
  EXPECT_EQ(Material::InstantiateForOwner(a, first), a) << "the owner's copy comes back";
  EXPECT_EQ(a->GetOwnerInstanceID(), first->GetInstanceID());
  // The shared material keeps its name, so other users of it are not affected by the instances.
  EXPECT_STREQ(shared->GetName(), "Stone");
}

TEST_F(MaterialTest, ColoursRoundTripInBothColourSpaces)
{
  const int color = Id("_Color");
  for (int space : {0, 1})
  {
    SCOPED_TRACE(space);
    // Set before the material is made, so that its property sheet is built for the space under
    // test.
    SetActiveColorSpace(space);
    Material* material = MakeMaterial(MakeShader(kTwoPassText));
    const ColorRGBAf given(0.5f, 0.25f, 1.0f, 0.5f);
    material->SetColor(color, given);
    ColorRGBAf back = material->GetColor(color);
    EXPECT_NEAR(back.r, 0.5f, 1e-4f);
    EXPECT_NEAR(back.g, 0.25f, 1e-4f);
    EXPECT_NEAR(back.b, 1.0f, 1e-4f);
    // Alpha is never converted between colour spaces, so it can be compared exactly, while the
    // other channels went there and back and need a tolerance.
    EXPECT_EQ(back.a, 0.5f);
    const Vector4f* inSheet = material->GetProperties().FindVector(color);
    ASSERT_NE(inSheet, nullptr);
    // Space 1 is linear: the sheet holds the converted value, and 0.5 becomes ((0.5 + 0.055) /
    // 1.055) ^ 2.4, about 0.214. Space 0 stores it as given.
    EXPECT_NEAR(inSheet->x, space == 1 ? 0.214f : 0.5f, 1e-3f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(FastPropertyName("_Color")).r, 0.5f) << "saved as written";

    // A saved colour reaches a rebuilt sheet converted; its alpha never.
    material->GetSavedProperties().m_Colors[FastPropertyName("_Color")] = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    material->RebuildPropertySheet();
    // The pointer is fetched again because the rebuild may have replaced the storage the old one
    // pointed to.
    inSheet = material->GetProperties().FindVector(color);
    EXPECT_NEAR(inSheet->y, space == 1 ? 0.214f : 0.5f, 1e-3f);
    EXPECT_EQ(inSheet->w, 0.5f);
    // Channel 3 is alpha. Changing a single channel has to reach both the sheet and the saved
    // colour.
    material->SetColorIndexed(color, 3, 0.75f);
    EXPECT_EQ(material->GetProperties().FindVector(color)->w, 0.75f);
    EXPECT_EQ(material->GetSavedProperties().m_Colors.at(FastPropertyName("_Color")).a, 0.75f);
  }
}

TEST_F(MaterialTest, SettersChangeSavedEntriesOnlyWhereTheyExist)
{
  Material* material = MakeMaterial(MakeShader(kTwoPassText));
  const int shininess = Id("_Shininess"), extra = Id("_NotInTheShader");
  EXPECT_FLOAT_EQ(material->GetFloat(shininess), 0.5f) << "the shader's default";
  material->SetFloat(shininess, 0.9f);
  // The name has no saved entry, so the value goes into the sheet alone and is not written with
  // the material.
  material->SetFloat(extra, 7.0f);
  EXPECT_EQ(material->GetFloat(extra), 7.0f) << "in the sheet until it is rebuilt";
  EXPECT_EQ(material->GetSavedProperties().m_Floats.count(FastPropertyName("_NotInTheShader")), 0u);
  // The sheet is rebuilt from the shader's defaults and the saved values, so the undeclared 7 is
  // lost and reads as 0, while the saved 0.9 returns.
  material->RebuildPropertySheet();
  EXPECT_EQ(material->GetFloat(extra), 0.0f);
  EXPECT_FLOAT_EQ(material->GetFloat(shininess), 0.9f);

  // Changing the shader keeps the values of names both declare.
  material->SetShader(MakeShader("Shader \"Other\" { Properties { _Shininess (\"S\", Float) = 0.1 } SubShader { Pass { } } }"));
  // The new shader's default is 0.1; the saved 0.9 takes precedence because both shaders declare
  // the name.
  EXPECT_FLOAT_EQ(material->GetFloat(shininess), 0.9f);

  const int mainTex = Id("_MainTex");
  // The previous shader declares no texture, so the first one is put back to give "_MainTex" an
  // entry for the offset and scale.
  material->SetShader(MakeShader(kTwoPassText));
  material->SetTextureOffset(mainTex, Vector2f(0.5f, 0.25f));
  material->SetTextureScale(mainTex, Vector2f(2, 3));
  EXPECT_EQ(material->GetTextureOffset(mainTex).y, 0.25f);
  EXPECT_EQ(material->GetTextureScale(mainTex).x, 2.0f);
  EXPECT_EQ(material->GetSavedProperties().m_TexEnvs.at(FastPropertyName("_MainTex")).m_Scale.y, 3.0f);
  // Offset and scale can be set without a texture; the entry exists while the texture itself is
  // null.
  EXPECT_EQ(material->GetTexture(mainTex), nullptr);
  // An unknown texture name answers the neutral scale of 1 rather than 0, which would collapse the
  // coordinates.
  EXPECT_EQ(material->GetTextureScale(Id("_NoSuchTexture")).x, 1.0f);
}

TEST_F(MaterialTest, APassIndexOutsideTheShaderIsRefused)
{
  Material* material = MakeMaterial(MakeShader(kTwoPassText));
  material->SetName("Checked");
  LogCapture log;
  EXPECT_EQ(material->SetPass(5), nullptr);
  EXPECT_EQ(material->SetPass(-1), nullptr);
  // The message names the index, the material and the number of passes. The count of 1 covers the
  // call with 5 only, since the text for -1 would differ.
  EXPECT_EQ(log.Count("Trying to access pass 5, but material 'Checked' subshader (0) has only 2 valid passes."), 1u) << log.Text();
  EXPECT_NE(material->SetPass(1), nullptr);
}

TEST_F(MaterialTest, CopyingPropertiesReplacesTheSavedSet)
{
  Material* source = MakeMaterial(MakeShader(kTwoPassText));
  Material* target = MakeMaterial(MakeShader(kTwoPassText));
  source->GetSavedProperties().m_Floats[FastPropertyName("_Shininess")] = 0.3f;
  source->RebuildPropertySheet();
  target->GetSavedProperties().m_Floats[FastPropertyName("_OnlyInTarget")] = 1.0f;
  // The saved set is replaced and not merged, so a value only the target had disappears. The
  // target's sheet follows without a separate rebuild, as the next read shows.
  target->CopyPropertiesFromMaterial(*source);
  EXPECT_EQ(target->GetSavedProperties().m_Floats.count(FastPropertyName("_OnlyInTarget")), 0u);
  EXPECT_FLOAT_EQ(target->GetFloat(Id("_Shininess")), 0.3f);
}

namespace
{
struct ClientDeleter
{
  void operator()(GfxDeviceClient* client) const { delete client; }
};

// The threaded client over a trace device, installed as the current device.
class MaterialPassCacheTest : public ShaderSystemTest<>
{
protected:
  void SetUp() override
  {
    // The trace device notes the calls that reach it. It sits behind the client, so its entries
    // show what the worker really carried out.
    m_Real = new TraceGfxDevice();
    m_Client.reset(CreateGfxDeviceClientWith(m_Real, true));
    // The client becomes the current device before the base SetUp runs, so whatever that sets up
    // already goes through the threaded path.
    SetGfxDevice(m_Client.get());
    ShaderSystemTest<>::SetUp();
    m_Fog = GetAppliedFogMode();
  }
  void TearDown() override
  {
    // The order matters: the base cleans up while the client is still the current device, the
    // worker then finishes, the fixture's own device takes over, and only then is the client
    // destroyed. Destroying it earlier would leave the current device pointing at freed memory.
    ShaderSystemTest<>::TearDown();
    Drain();
    SetGfxDevice(&m_Device.device());
    m_Client.reset();
    SetAppliedFogMode(m_Fog);
  }
  // Commands run in order on the worker, so waiting for a fence inserted now means that everything
  // sent before it is done.
  void Drain() { m_Client->WaitOnCPUFence(m_Client->InsertCPUFence()); }
  // The calls the worker made since the last look, by name.
  std::vector<std::string> Applied()
  {
    // The worker fills the entry list from its own thread, so it has to be idle before the list is
    // read or cleared.
    Drain();
    std::vector<std::string> names;
    for (const TraceGfxDevice::Entry& entry : m_Real->entries)
      names.push_back(entry.name);
    // Clearing makes each call return only what happened since the last one, so tests also call
    // this just to discard earlier entries.
    m_Real->Clear();
    return names;
  }
  TraceGfxDevice* m_Real = nullptr;
  std::unique_ptr<GfxDeviceClient, ClientDeleter> m_Client;
  int m_Fog = 0;
};
}

TEST_F(MaterialPassCacheTest, RecordedOnceReplayedAndRecordedAgainAfterKeywordsOrFog)
{
  Material* material = MakeMaterial(MakeShader(kTwoPassText));
  const ShaderChannelAssigns* first = material->SetPass(0);
  EXPECT_TRUE(material->HasRecordedPass(0, 0));
  Applied();   // the first use also makes the pass's state objects

  // The replay sends what applying the pass anew sends and answers the same channels.
  EXPECT_EQ(material->SetPass(0), first);
  const std::vector<std::string> replayed = Applied();
  // Guards the comparison below: two empty lists would also be equal and prove nothing.
  EXPECT_FALSE(replayed.empty());
  // The last argument turns caching off for this use. The pass is applied in full, which gives the
  // list that the replay has to match, and the recording already stored stays in place.
  EXPECT_EQ(material->SetPass(0, 0, false), first);
  EXPECT_EQ(Applied(), replayed);
  EXPECT_TRUE(material->HasRecordedPass(0, 0));

  // The exclusive or flips one bit, so the keyword set is sure to differ from the recorded one
  // whatever it was before.
  SetGlobalShaderKeywords(GetGlobalShaderKeywords() ^ (ShaderKeywordSet(1) << 7));
  material->SetPass(0);
  EXPECT_TRUE(material->HasRecordedPass(0, 0)) << "recorded again for the new keywords";
  Applied();
  // Picks a mode that differs from the current one, since setting the same mode again wouldn't
  // outdate the recording.
  SetAppliedFogMode(GetAppliedFogMode() == 0 ? 1 : 0);
  material->SetPass(0);
  EXPECT_TRUE(material->HasRecordedPass(0, 0));

  // A property change drops every recording before the next use.
  material->SetFloat(Id("_Shininess"), 0.2f);
  material->SetPass(1);
  // Only pass 1 was used after the change, yet the recording of pass 0 is gone too: a property
  // change drops them all, not just the one about to be used.
  EXPECT_FALSE(material->HasRecordedPass(0, 0));
  EXPECT_TRUE(material->HasRecordedPass(0, 1));

  // Without caching nothing is stored; a shader change drops the recordings.
  material->SetPass(0, 0, false);
  EXPECT_FALSE(material->HasRecordedPass(0, 0));
  // Pass 1 still had a recording at this point, so the check that follows can tell whether
  // changing the shader dropped it.
  material->SetShader(nullptr);
  EXPECT_FALSE(material->HasRecordedPass(0, 1)) << "no recording of the old shader replays for the default one";
}

TEST_F(MaterialPassCacheTest, AMaterialChangedBeforeEveryUseIsAppliedDirectlyUntilARecordingIsReplayedAgain)
{
  Material* material = MakeMaterial(MakeShader(kTwoPassText));
  const ShaderChannelAssigns* first = material->SetPass(0);
  Applied();
  // Takes the list of calls made without the cache, as the reference for the direct use further
  // down.
  material->SetPass(0, 0, false);
  const std::vector<std::string> direct = Applied();

  // Two recordings dropped by a change before any replay: the next uses keep none.
  for (int i = 0; i < 3; ++i)
  {
    // The first round drops the recording made at the start and the second drops the one made in
    // the first round. Neither was ever replayed, so recording only cost time, and the material
    // stops doing it.
    material->SetFloat(Id("_Shininess"), 0.1f * float(i));
    EXPECT_EQ(material->SetPass(0), first);
    Applied();
  }
  material->SetFloat(Id("_Shininess"), 0.5f);
  EXPECT_EQ(material->SetPass(0), first);
  EXPECT_FALSE(material->HasRecordedPass(0, 0));
  EXPECT_EQ(Applied(), direct) << "applied as without the cache";

  // Used unchanged again: a recording is tried within 32 uses, and once it is replayed a
  // change is recorded at once again.
  int uses = 0;
  // The limit of 64 only ends the loop if no recording ever appears; the requirement itself is the
  // 32 checked after it.
  while (!material->HasRecordedPass(0, 0) && uses < 64)
  {
    material->SetPass(0);
    ++uses;
  }
  EXPECT_LE(uses, 32);
  // This use replays the new recording, which shows that caching pays again. Without it the
  // following change would count as one more recording dropped unused.
  material->SetPass(0);
  material->SetFloat(Id("_Shininess"), 0.25f);
  EXPECT_EQ(material->SetPass(0), first);
  // Right after a change the first use is recorded again, so the waiting period is over.
  EXPECT_TRUE(material->HasRecordedPass(0, 0));
  Applied();
}

// The plain fixture installs no threaded client, so passes go straight to the device. The second
// use matters as well: repeating a pass doesn't start a recording either.
TEST_F(MaterialTest, ADirectDeviceNeverStoresARecording)
{
  Material* material = MakeMaterial(MakeShader(kTwoPassText));
  EXPECT_NE(material->SetPass(0), nullptr);
  EXPECT_NE(material->SetPass(0), nullptr);
  EXPECT_FALSE(material->HasRecordedPass(0, 0));
}
