// The networking script classes as C# calls them (tests/Mono/Scripts/NetworkServiceScripts.cs):
// the settings round trip, the master server's defaults, Ping after DestroyPing,
// BitStream with and without its packer, a GUID text that is not a number.
#include <gtest/gtest.h>
#include <memory>
#include "Mono/ScriptBehaviourFixture.h"
#include "Platform/Transport/LoopbackTransportHost.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/StatePacker.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"

namespace
{
// Runs probe methods in managed code against live native objects and compares the line of text
// each returns; some tests then read the same state back from the C++ side. The fixture puts a
// loopback transport, a network manager and a master server interface in place before a probe
// runs, since the script calls reach the managers through their global slots. Tear-down undoes
// this in reverse order, and joins the ping thread before the manager it belongs to is destroyed.
class NetworkBindingTest : public ScriptBehaviourTest
{
protected:
  void SetUp() override
  {
    ScriptBehaviourTest::SetUp();
    previousFactory = SetTransportHostFactory(&loopback);
    networkManager = static_cast<NetworkManager*>(CreateObjectOfClass(ClassID::NetworkManager, 0, kMemBaseObject, kCreateObjectDefault));
    slot = std::make_unique<ScopedManagerSlot>(kNetworkManager, networkManager);
    master = static_cast<MasterServerInterface*>(CreateObjectOfClass(ClassID::MasterServerInterface, 0, kMemBaseObject, kCreateObjectDefault));
    masterSlot = std::make_unique<ScopedManagerSlot>(kMasterServerInterface, master);
  }
  void TearDown() override
  {
    masterSlot.reset();
    DestroyObjectImmediate(master);
    slot.reset();
    networkManager->JoinPingThread();
    DestroyObjectImmediate(networkManager);
    // The global factory pointer must stop naming loopback before the fixture, which holds it as a
    // member, is destroyed.
    SetTransportHostFactory(previousFactory);
    ScriptBehaviourTest::TearDown();
  }
  // mono_object_new allocates without running a constructor, so the packer pointer is written
  // straight into the start of the object's data. Nothing here takes ownership: the packer must
  // outlive the managed calls made on the stream.
  MonoObject* ManagedBitStream(StatePacker* packer)
  {
    MonoClass* klass = manager->GetEngineMonoClass("BitStream");
    MonoObject* stream = gMono.mono_object_new(gMono.mono_domain_get(), klass);
    *static_cast<StatePacker**>(BoxedValueAddress(stream)) = packer;
    return stream;
  }

  LoopbackNetwork loopback;
  const TransportHostFactory* previousFactory = nullptr;
  NetworkManager* networkManager = nullptr;
  MasterServerInterface* master = nullptr;
  std::unique_ptr<ScopedManagerSlot> slot, masterSlot;
};

TEST_F(NetworkBindingTest, TheMasterServerStartsUnsetAndItsPortIsSixteenBits)
{
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "master-defaults"), "0.0.0.0:23466 rate 10 dedicated False | 4464 rate 0 dedicated True");
  // The port is kept in sixteen bits: 70000 - 65536 = 4464, the number in the text above.
  EXPECT_EQ(master->GetPort(), 70000 % 65536);
}

TEST_F(NetworkBindingTest, TheNetworkSettingsRoundTripThroughTheManager)
{
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "settings"), "127.0.0.1:10999 relay True 127.0.0.1:50123 127.0.0.1:10800 Informational Disconnected -1");
  EXPECT_EQ(networkManager->GetProxyAddress().port, 10999);
  EXPECT_EQ(networkManager->GetConnectionTesterAddress().port, 10800);
  EXPECT_FALSE(networkManager->GetUseProxy());
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "server"), "NoError True 0 26100");
}

TEST_F(NetworkBindingTest, APingAfterDestroyIsNotDoneAndItsTimeRaisesTheNullReference)
{
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "ping-destroyed"), "127.0.0.1 False System.NullReferenceException");
}

TEST_F(NetworkBindingTest, ABitStreamWritesAndReadsThroughItsPackerAndRaisesWithoutOne)
{
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "bitstream-without-packer"), "System.NullReferenceException");
  BitStream bits;
  StatePacker writer(bits, false);
  void* arguments[] = {ManagedBitStream(&writer)};
  EXPECT_EQ(ProbeText(InvokeStatic("NetworkBindingProbe", "Pack", arguments)), "wrote True -7 123456 2.5 2 1 hello");
  bits.ResetReadPointer();
  StatePacker reader(bits, true);
  // One managed method serves both directions, so the reader has to meet the fields in the order
  // the writer put them. It needs a stream object of its own, because the first one still points
  // at the writer.
  arguments[0] = ManagedBitStream(&reader);
  EXPECT_EQ(ProbeText(InvokeStatic("NetworkBindingProbe", "Pack", arguments)), "read True -7 123456 2.5 2 1 hello");
}

TEST_F(NetworkBindingTest, ViewIDsCompareAllThreeWordsAndTheUnassignedOneIsAllZero)
{
  NetworkViewID scene, otherPrefix, allocated;
  scene.SetSceneID(7);
  scene.SetLevelPrefix(2);
  otherPrefix = scene;
  otherPrefix.SetLevelPrefix(3);
  allocated.SetAllocatedID(7);
  // The first two words are equality and inequality; the fourth is True only for the two default
  // IDs. The second case differs only in prefix, 2 against 3, and the third shares the number 7
  // but not its kind, so a comparison that skipped a word would fail here.
  const struct { NetworkViewID a, b; const char* text; } cases[] = {
    {scene, scene, "True False True False True AllocatedID: 0"},
    {scene, otherPrefix, "False True False False True AllocatedID: 0"},
    {scene, allocated, "False True False False True AllocatedID: 0"},
    {NetworkViewID(), NetworkViewID(), "True False True True True AllocatedID: 0"},
  };
  for (const auto& entry : cases)
  {
    // The invoke takes value types through non-const addresses, so it gets copies of the const
    // entries.
    NetworkViewID a = entry.a, b = entry.b;
    void* arguments[] = {&a, &b};
    EXPECT_EQ(ProbeText(InvokeStatic("NetworkBindingProbe", "ViewIDs", arguments)), entry.text) << entry.a.ToString().c_str() << " / " << entry.b.ToString().c_str();
  }
}

TEST_F(NetworkBindingTest, AGuidTextThatIsNotANumberConnectsToGuidZero)
{
  LogCapture log;
  // The connect still starts with GUID 0, so NoError tells a script nothing about the text it
  // passed.
  EXPECT_EQ(RunProbe("NetworkBindingProbe", "connect-guid-text"), "NoError");
  EXPECT_EQ(networkManager->GetNatTargetGUID().g, 0u);
  EXPECT_TRUE(networkManager->GetUseNat());
}
}
