/*
 * Runs the scene's culling against a scripted occlusion runtime, so that a test picks the static
 * objects, the portals and the query's answer as plain integers. Load hands the words to the
 * scene, LoadFake turns them into a FakePVSData, and the next BeginCameraRender lays out the
 * nodes; after that a cull with occlusion on runs FakeQuery, which replays the answer minus what
 * closed portals hide. Global state carries observations from the query back to the test and one
 * setting the other way. The later tests cover the serialized form of the scene's data, of
 * occlusion areas and of portal defaults.
 */
#include "Camera/CameraTestSupport.h"
#include <cstring>
#include <memory>
#include "Runtime/Camera/OcclusionData/OcclusionPortal.h"
#include "Runtime/Camera/OcclusionData/OcclusionRuntime.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Serialize/SerializeTestUtilities.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Support/SafeRead.h"
#include "Runtime/Serialize/VectorCacheReader.h"
#include "Runtime/Serialize/VectorCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Support/LogCapture.h"

namespace
{
// A stand-in for the occlusion runtime. Its data, as words: static count s, portal
// count c, s user indices, c portal user indices, one static object each portal
// hides while closed, then the answer every query gives (count, then indices; the
// count may claim more than it lists, as a broken runtime might).
class FakePVSData;

// Carries what the latest query saw out to the tests, and one setting in; a fresh value is
// assigned before each test, so counts never carry over from one test to the next.
struct FakeState
{
  int queries = 0;
  // Stays -1 until a query has run, since a real plane count cannot be negative.
  int extraPlanes = -1;
  // Set by the tests, not by the query: it decides whether the scene is told that the answer has
  // already been tested against the planes.
  bool frustumCulled = true;
  bool scratchAttached = false;
};
// Global because LoadFake is a plain function and gets no pointer to the fixture that its queries
// could report to.
FakeState g_Fake;

// Replays the answer held in its data. It keeps a reference to the data and a bare pointer to the
// portal words, so both must outlive it, and a bit changed in those words counts from the next Run
// on without another SetPortalState.
class FakeQuery : public OcclusionQuery
{
public:
  explicit FakeQuery(const FakePVSData& data) : m_Data(data) {}
  void SetPortalState(const uint32_t* words) override { m_Portals = words; }
  void SetScratch(void* scratch) override { m_Scratch = scratch; }
  void Run(uint32_t mode, OcclusionVisibleList& visible, const OcclusionFrustum& frustum) override;
  bool ResultsAreFrustumCulled() const override { return g_Fake.frustumCulled; }

private:
  const FakePVSData& m_Data;
  const uint32_t* m_Portals = nullptr;
  void* m_Scratch = nullptr;
};

// Gives the words their meaning by offsets alone. For {1, 3, 0, 1, 2, 3, 0, -1, -1, 1, 0} there is
// one object with user index 0, three portals with user indices 1, 2, 3, gated objects 0, -1, -1,
// and the answer starts at 2 + 1 + 2 * 3 = 9: one index, 0.
class FakePVSData : public PVSData
{
public:
  // Takes the words unchecked; the accessors index by the two counts, so only words that passed
  // LoadFake's test may come here.
  explicit FakePVSData(std::vector<int> words) : w(std::move(words)) {}
  int GetStaticObjectCount() const override { return w[0]; }
  int GetPortalCount() const override { return w[1]; }
  int GetStaticObjectUserIndex(int i) const override { return w[size_t(2 + i)]; }
  int GetPortalUserIndex(int j) const override { return w[size_t(2 + w[0] + j)]; }
  int GatedObject(int j) const { return w[size_t(2 + w[0] + w[1] + j)]; }
  // Portals count twice because each has a word in two lists, its user index and the object it
  // gates.
  size_t AnswerAt() const { return size_t(2 + w[0] + 2 * w[1]); }
  size_t GetDataSize() const override { return w.size() * 4; }
  const uint8_t* GetData() const override { return reinterpret_cast<const uint8_t*>(w.data()); }
  OcclusionQuery* CreateQuery() const override { return new FakeQuery(*this); }
  std::vector<int> w;
};

// Copies the answer's indices into the caller's buffer, skipping objects behind a closed portal.
// Indices are not checked for range or repeats, which leaves that work to the scene under test.
void FakeQuery::Run(uint32_t, OcclusionVisibleList& visible, const OcclusionFrustum& frustum)
{
  ++g_Fake.queries;
  g_Fake.extraPlanes = frustum.extraPlaneCount;
  g_Fake.scratchAttached = m_Scratch != nullptr;
  const std::vector<int>& w = m_Data.w;
  const size_t at = m_Data.AnswerAt();
  const int claimed = w[at];
  int written = 0;
  // Three limits end the loop: the claimed count, the end of the words and the buffer's capacity.
  // A claim of 40 with four indices behind it therefore reads four and no more.
  for (int i = 0; i < claimed && at + 1 + size_t(i) < w.size() && written < visible.capacity; ++i)
  {
    const int index = w[at + 1 + size_t(i)];
    bool hidden = false;
    // A clear bit means closed, and portal j has bit j % 32 of word j / 32, so portal 33 is bit 1
    // of word 1. With no portal words set nothing is hidden.
    for (int j = 0; j < m_Data.GetPortalCount(); ++j)
      if (m_Data.GatedObject(j) == index && m_Portals != nullptr && ((m_Portals[j / 32] >> (j % 32)) & 1u) == 0)
        hidden = true;
    if (!hidden)
      visible.indices[written++] = index;
  }
  // The false claim is passed on only when the buffer is full. {40, 0, 1, 2, 3} reports 40 with a
  // capacity of 4, but 4 with a capacity of 8, where the words run out first.
  visible.count = claimed > written && written == visible.capacity ? claimed : written;
}

// Parses a byte block into fake data and returns null when the counts do not fit it. The bytes are
// copied, so the caller's buffer may go away afterwards; the caller receives a newly allocated
// object.
PVSData* LoadFake(const uint8_t* bytes, size_t length)
{
  // Eight bytes are the two counts read just below; an empty block stops here too.
  if (length % 4 != 0 || length < 8)
    return nullptr;
  std::vector<int> words(length / 4);
  std::memcpy(words.data(), bytes, length);
  // Widened so that 2 * c cannot overflow an int when the counts are absurd.
  const long long s = words[0], c = words[1];
  // The last + 1 is the answer's own count word. {1000, 0, 0} needs 2 + 1000 + 0 + 1 = 1003 words
  // and has 3, so it is refused. A short index list behind that count is accepted, as Run copes
  // with it.
  if (s < 0 || c < 0 || 2 + s + 2 * c + 1 > (long long)words.size())
    return nullptr;
  return new FakePVSData(std::move(words));
}

const OcclusionRuntime kFakeRuntime = {&LoadFake, nullptr, nullptr};

// Installs the fake runtime around the usual camera scene and puts the earlier one back
// afterwards, which matters to tests that expect the engine's own runtime to be installed.
class OcclusionTest : public CameraFixture
{
protected:
  void SetUp() override
  {
    CameraFixture::SetUp();
    g_Fake = FakeState();
    m_Previous = SetOcclusionRuntime(&kFakeRuntime);
  }
  void TearDown() override
  {
    // The data goes first, while the runtime that loaded it is still installed; the earlier
    // runtime returns only after the base fixture is done.
    scene->ReleaseVisibilityData();
    CameraFixture::TearDown();
    SetOcclusionRuntime(m_Previous);
  }
  void Load(const std::vector<int>& words)
  {
    scene->LoadVisibilityData(reinterpret_cast<const uint8_t*>(words.data()), words.size() * 4);
    // As after a read: the layout follows at the next camera render.
    scene->Awake(kAwakeDidLoad);
  }
  // The renderers a pass from the camera accepts, by name.
  std::vector<std::string> Cull(Camera& camera, bool useOcclusion) { return CullNames(camera, useOcclusion); }
  // Checks the link in both directions: the renderer in node h must itself hold handle h. Empty
  // nodes are passed over, as static slots may have no renderer.
  void ExpectHandlesConsistent()
  {
    for (int h = 0; h < scene->GetNodeCount(); ++h)
      if (BaseRenderer* r = scene->GetNode(h).renderer)
      {
        EXPECT_EQ(static_cast<Renderer*>(r)->GetSceneHandle(), h);
      }
  }

private:
  const OcclusionRuntime* m_Previous = nullptr;
};

// A static object's handle equals its index in the data, whether or not a renderer is found for
// it, so the indices a query returns can name nodes directly.
TEST_F(OcclusionTest, StaticObjectsTakeTheFirstHandlesInTheDataOrder)
{
  Renderer* a = MakeRenderer("a", Vector3f(0, 0, 5));
  Renderer* b = MakeRenderer("b", Vector3f(1, 0, 5));
  Renderer* c = MakeRenderer("c", Vector3f(2, 0, 5));
  UpdateAllRenderersOnUpdateList();
  scene->SetPVSObjects({PPtr<Renderer>(c), PPtr<Renderer>(), PPtr<Renderer>(a)});
  // Static objects: c, a missing entry, one past the list, a, and c listed twice.
  Load({5, 0, 0, 1, 7, 2, 0, 0});
  // Known from the data as soon as it is loaded, before any layout exists.
  EXPECT_EQ(scene->GetStaticObjectCount(), 5);
  scene->BeginCameraRender();
  ASSERT_TRUE(scene->HasOcclusionQuery());
  // Five static slots and one node for b; the node lookups below rely on it.
  ASSERT_GE(scene->GetNodeCount(), 6);
  EXPECT_EQ(scene->GetNode(0).renderer, c);
  EXPECT_EQ(scene->GetNode(1).renderer, nullptr);
  EXPECT_EQ(scene->GetNode(2).renderer, nullptr);
  EXPECT_EQ(scene->GetNode(3).renderer, a);
  EXPECT_EQ(scene->GetNode(4).renderer, nullptr) << "a renderer listed twice keeps one static slot";
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(scene->GetNode(i).staticObjectIndex, i);
  // b is not in the static list, so its handle must come after the five reserved ones.
  EXPECT_GE(b->GetSceneHandle(), 5);
  ExpectHandlesConsistent();
  // Removing a static renderer empties its slot in place; the next rebuild finds it again.
  static_cast<Renderer*>(c)->RemoveFromSceneOnly();
  EXPECT_EQ(scene->GetNode(0).renderer, nullptr);
  // Still six: the last node is not moved into the gap, which would give it a static object's
  // index.
  EXPECT_EQ(scene->GetNodeCount(), 6);
  scene->Awake(kAwakeDidLoad);
  scene->BeginCameraRender();
  ExpectHandlesConsistent();
}

// Each case scripts another answer over the same objects, static 0 to 3 being a, b, c and behind.
// "dyn" is in every expected list because it is not static and the planes accept it whatever the
// query says. The names compare in alphabetical order, not in handle order.
TEST_F(OcclusionTest, TheQueryChoosesTheStaticCandidatesAndItsAnswerIsChecked)
{
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
  MakeRenderer("a", Vector3f(0, 0, 5));
  MakeRenderer("b", Vector3f(1, 0, 5));
  MakeRenderer("c", Vector3f(-1, 0, 5));
  MakeRenderer("behind", Vector3f(0, 0, -5));
  Renderer* dynamicOne = MakeRenderer("dyn", Vector3f(0, 1, 5));
  UpdateAllRenderersOnUpdateList();
  std::vector<PPtr<Renderer>> list;
  // Objects without a renderer are passed over, and the dynamic one is left out so that it gets no
  // static slot.
  for (GameObject* go : made)
    if (Renderer* r = go->QueryComponent<Renderer>(); r != nullptr && r != dynamicOne)
      list.push_back(PPtr<Renderer>(r));
  scene->SetPVSObjects(list);   // a, b, c, behind
  struct Case
  {
    const char* name;
    std::vector<int> answer;
    bool frustumCulled;
    std::vector<std::string> expected;
  };
  // The last two cases list the same four objects. "behind" survives when the query says its
  // answer is already frustum culled, and is dropped when the planes still have to test it.
  const Case cases[] = {
    {"listed ones only", {2, 0, 2}, true, {"a", "c", "dyn"}},
    {"indices past the end and negative", {3, 99, -4, 2}, true, {"c", "dyn"}},
    {"an index listed twice", {3, 1, 1, 2}, true, {"b", "c", "dyn"}},
    {"a count beyond the capacity", {40, 0, 1, 2, 3}, true, {"a", "b", "behind", "c", "dyn"}},
    {"not frustum culled: the planes still test", {4, 0, 1, 2, 3}, false, {"a", "b", "c", "dyn"}},
  };
  for (const Case& k : cases)
  {
    // Four static objects, no portals and user indices 0 to 3, so the case's answer begins at word
    // 6.
    std::vector<int> words = {4, 0, 0, 1, 2, 3};
    words.insert(words.end(), k.answer.begin(), k.answer.end());
    Load(words);
    scene->Awake(kAwakeDidLoad);
    scene->BeginCameraRender();
    // Read through the query object when asked, so it has to be set before the cull.
    g_Fake.frustumCulled = k.frustumCulled;
    EXPECT_EQ(Cull(*camera, true), k.expected) << k.name;
    EXPECT_TRUE(g_Fake.scratchAttached) << k.name;
    ExpectHandlesConsistent();
  }
  // Without the camera's occlusion flag the planes alone decide.
  const int queries = g_Fake.queries;
  // Data and query are still in place here; only the flag differs, and the unchanged query count
  // shows that Run was not called.
  EXPECT_EQ(Cull(*camera, false), (std::vector<std::string>{"a", "b", "c", "dyn"}));
  EXPECT_EQ(g_Fake.queries, queries);
}

// Follows one portal bit through closing, opening, deactivation and waking. A set bit is open, and
// SetOpen changes it at once, without a new BeginCameraRender.
TEST_F(OcclusionTest, PortalsOpenAndCloseTheirBitAndBadIndicesAreRefused)
{
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
  Renderer* room = MakeRenderer("room", Vector3f(0, 0, 5));
  GameObject* doorObject = MakeObject("door", Vector3f(0, 0, 3));
  OcclusionPortal* door = AddTestComponent<OcclusionPortal>(*doorObject);
  doorObject->Activate();
  // Closed before any data is loaded, so the layout has to pick up the stored state when it ties
  // the door to its portal.
  door->SetOpen(false);
  UpdateAllRenderersOnUpdateList();
  scene->SetPVSObjects({PPtr<Renderer>(room)});
  scene->SetPVSPortals({PPtr<OcclusionPortal>(door)});
  // One static object; three portals in the data, only the first in the list (the
  // source entries of the other two lie beyond it); portal 0 hides object 0.
  Load({1, 3, 0, 1, 2, 3, 0, -1, -1, 1, 0});
  // Portal user indices run on after those of the objects: with one object listed, 1 is the first
  // portal in the list, while 2 and 3 name none.
  scene->Awake(kAwakeDidLoad);
  scene->BeginCameraRender();
  ASSERT_NE(scene->GetPortalState(), nullptr);
  EXPECT_EQ(door->GetPortalIndex(), 0);
  // The whole word is compared, so the bits of the two portals without a component are clear as
  // well.
  EXPECT_EQ(scene->GetPortalState()[0], 0u);
  EXPECT_TRUE(Cull(*camera, true).empty());
  door->SetOpen(true);
  EXPECT_EQ(scene->GetPortalState()[0], 1u);
  EXPECT_EQ(Cull(*camera, true), (std::vector<std::string>{"room"}));
  // A closed portal on an inactive object stays open until the object wakes again.
  door->SetOpen(false);
  doorObject->Deactivate(kNormalDeactivate);
  EXPECT_EQ(scene->GetPortalState()[0], 1u);
  // Closing it again while inactive changes the stored flag only; the bit must not follow.
  door->SetOpen(false);
  EXPECT_EQ(scene->GetPortalState()[0], 1u);
  doorObject->Activate();
  EXPECT_EQ(scene->GetPortalState()[0], 0u);

  LogCapture log;
  // 3 is the portal count itself. Its bit would fit into word 0, so a check against the word size
  // would miss it; 32 would be the first bit of a second word.
  for (int bad : {3, 32, -1, 1 << 30})
    scene->SetPortalOpen(bad, true);
  EXPECT_EQ(log.Count("Invalid portal index"), 4u);
  EXPECT_EQ(scene->GetPortalState()[0], 0u);
}

// Data the loader turns down must act like no data: no static slots, no query, and a cull that
// asks for occlusion still gives the planes' result.
TEST_F(OcclusionTest, UnusableOrMissingDataLeavesThePlanesAlone)
{
  Camera* camera = MakeCamera("eye", Vector3f(0, 0, 0), Vector3f(0, 0, 1));
  MakeRenderer("a", Vector3f(0, 0, 5));
  UpdateAllRenderersOnUpdateList();
  struct Case { const char* name; std::vector<int> words; };
  const Case cases[] = {
    {"counts past the end", {1000, 0, 0}},
    {"negative static count", {-3, 0, 0}},
    {"no bytes", {}},
  };
  for (const Case& k : cases)
  {
    Load(k.words);
    EXPECT_EQ(scene->GetPVSData(), nullptr) << k.name;
    EXPECT_EQ(scene->GetStaticObjectCount(), 0) << k.name;
    scene->Awake(kAwakeDidLoad);
    scene->BeginCameraRender();
    EXPECT_FALSE(scene->HasOcclusionQuery()) << k.name;
    EXPECT_EQ(Cull(*camera, true), (std::vector<std::string>{"a"})) << k.name;
  }
  // Without a query object a portal index is never checked or logged.
  LogCapture log;
  scene->SetPortalOpen(7, false);
  EXPECT_EQ(log.Text(), "");
}

// Writes the scene's visibility data, reads it into a second scene and compares. The read goes
// through the installed runtime, so the copy's data is again a FakePVSData.
TEST_F(OcclusionTest, TheStoredDataRoundTripsAndTheLayoutWaitsForACamera)
{
  Renderer* a = MakeRenderer("a", Vector3f(0, 0, 5));
  UpdateAllRenderersOnUpdateList();
  scene->SetPVSObjects({PPtr<Renderer>(a)});
  scene->SetQueryMode(3);
  const std::vector<int> words = {1, 0, 0, 1, 0};
  Load(words);
  MemoryStreamBuffer bytes;
  {
    VectorCacheWriter cacher(bytes);
    DirectBinaryWrite writer(0);
    writer.GetCachedWriter().InitWrite(cacher);
    scene->TransferDirectBinaryWrite(writer);
    // Writing has to be completed before the buffer's size means anything.
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
  }
  // Byte count and bytes, query mode, one object reference, no portals.
  EXPECT_EQ(bytes.size(), 4 + words.size() * 4 + 4 + (4 + 8) + 4);
  Scene* copy = static_cast<Scene*>(CreateObjectOfClass(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
  {
    VectorCacheReader cacher(bytes);
    DirectBinaryRead reader(0);
    reader.GetCachedReader().InitRead(cacher, 0, bytes.size());
    copy->TransferDirectBinaryRead(reader);
    // The end position equals the size, so the reader took exactly the fields the writer put out.
    EXPECT_EQ(reader.GetCachedReader().EndRead(), bytes.size());
  }
  ASSERT_NE(copy->GetPVSData(), nullptr);
  EXPECT_EQ(copy->GetPVSData()->GetDataSize(), words.size() * 4);
  EXPECT_EQ(copy->GetQueryMode(), 3u);
  EXPECT_EQ(copy->GetStaticObjectCount(), 1);
  EXPECT_FALSE(copy->HasOcclusionQuery()) << "the layout is built at the next camera render";
  DeleteObject(copy);
}

TEST_F(OcclusionTest, AreaDefaultsAndAPortalWithoutAnObjectCountsAsOpen)
{
  OcclusionArea* area = static_cast<OcclusionArea*>(CreateObjectOfClass(ClassID::OcclusionArea, 0, kMemBaseObject, kCreateObjectDefault));
  EXPECT_EQ(area->GetSize(), Vector3f(1, 1, 1));
  EXPECT_TRUE(area->GetIsViewVolume());
  EXPECT_TRUE(area->GetIsTargetVolume());
  EXPECT_EQ(area->GetTargetResolution(), 0);
  DeleteObject(area);
  OcclusionPortal* portal = static_cast<OcclusionPortal*>(CreateObjectOfClass(ClassID::OcclusionPortal, 0, kMemBaseObject, kCreateObjectDefault));
  EXPECT_TRUE(portal->GetOpen());
  EXPECT_EQ(portal->GetPortalIndex(), -1);
  // Changes the stored flag, which GetOpen returns; GetEffectiveOpen also looks at whether an
  // active object stands behind the portal.
  portal->SetOpen(false);
  EXPECT_TRUE(portal->GetEffectiveOpen()) << "a portal without an active object counts as open";
  DeleteObject(portal);
}
}

namespace
{
// An area as older data stored it: the resolution under its former name.
struct OldOcclusionArea
{
  static const char* GetTypeString() { return "OcclusionArea"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(gameObject, "m_GameObject");
    transfer.DeclareVersion(2);
    transfer.Transfer(size, "m_Size");
    transfer.Transfer(center, "m_Center");
    transfer.Transfer(view, "m_IsViewVolume");
    transfer.Transfer(target, "m_IsTargetVolume");
    // Two one-byte flags come before this, so the integer after them needs the padding.
    transfer.AlignTo4();
    transfer.Transfer(resolution, "m_Resolution");
  }
  PPtr<Object> gameObject;
  // Size, view flag and resolution differ from a new area's defaults of (1, 1, 1), true and 0, so
  // finding them after the read shows that they came from the data.
  Vector3f size = Vector3f(2, 3, 4);
  Vector3f center = Vector3f(1, 0, 0);
  bool view = false;
  bool target = true;
  int resolution = 48;
};
}

TEST_F(OcclusionTest, AnAreasOldResolutionFieldIsReadUnderItsNewName)
{
  OldOcclusionArea old;
  // The tree describes the old layout and the bytes are written from the same object, so the safe
  // read can match fields by name rather than by position.
  TypeTree tree = GenerateTree(old);
  MemoryStreamBuffer bytes = WriteDirect(old);
  OcclusionArea* area = static_cast<OcclusionArea*>(CreateObjectOfClass(ClassID::OcclusionArea, 0, kMemBaseObject, kCreateObjectDefault));
  ReadObjectSafely(*area, tree, bytes);
  EXPECT_EQ(area->GetTargetResolution(), 48);
  EXPECT_EQ(area->GetSize(), Vector3f(2, 3, 4));
  EXPECT_FALSE(area->GetIsViewVolume());
  DeleteObject(area);
}
