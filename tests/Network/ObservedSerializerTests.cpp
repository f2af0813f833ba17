// The observed-component serializers of network views that need their own subsystem
// running: a Rigidbody in a physics scene and an Animation with its states. One view
// packs a state message and another view applies it, as two peers would.
#include <gtest/gtest.h>
#include "Animation/AnimationTestSupport.h"
#include "Dynamics/PhysicsTestSupport.h"
#include "Platform/Transport/BitStream.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/Network/NetworkView.h"

namespace
{
// The state message of `from`, positioned after its header and view id, applied to `to`.
void Carry(NetworkView& from, NetworkView& to, std::vector<std::uint8_t>* newState = nullptr, std::size_t* bits = nullptr)
{
  BitStream stream;
  ASSERT_TRUE(from.PackState(stream, newState, nullptr, 0, 128));
  if (bits != nullptr)
    *bits = stream.GetNumberOfBitsUsed();
  stream.IgnoreBytes(10);
  NetworkViewID id;
  ASSERT_TRUE(ReadNetworkViewID(id, stream));
  NetworkMessageInfo info;
  to.ReceiveState(stream, info, 128);
}

class RigidbodyStateTest : public PhysicsFixture
{
protected:
  NetworkView* Observing(Rigidbody* body)
  {
    NetworkView* view = Add<NetworkView>(body->GetGameObjectPtr());
    view->SetObserved(body);
    view->SetStateSynchronization(kStateSyncUnreliable);
    return view;
  }
};

TEST_F(RigidbodyStateTest, PoseAndVelocitiesReachTheOtherBody)
{
  Rigidbody* source = Crate("Source", Vector3f(1, 2, 3));
  Rigidbody* copy = Crate("Copy", Vector3f(0, 10, 0));
  source->SetVelocity(Vector3f(0, 5, 0));
  source->SetAngularVelocity(Vector3f(0.5f, 0, 0));
  Carry(*Observing(source), *Observing(copy));
  EXPECT_EQ(copy->GetPosition(), Vector3f(1, 2, 3));
  EXPECT_EQ(copy->GetVelocity(), Vector3f(0, 5, 0));
  EXPECT_EQ(copy->GetAngularVelocity(), Vector3f(0.5f, 0, 0));
}

TEST_F(RigidbodyStateTest, ABodyAtRestSendsNothingInDeltaMode)
{
  Rigidbody* source = Crate("Source", Vector3f(1, 2, 3));
  NetworkView* view = Observing(source);
  view->SetStateSynchronization(kStateSyncReliableDelta);
  std::vector<std::uint8_t> first;
  BitStream stream;
  ASSERT_TRUE(view->PackState(stream, &first, nullptr, 0, 128));
  std::vector<std::uint8_t> second;
  EXPECT_FALSE(view->PackState(stream, &second, first.data(), int(first.size()), 127));
  source->SetVelocity(Vector3f(0, 0.01f, 0));
  EXPECT_TRUE(view->PackState(stream, &second, first.data(), int(first.size()), 127));
}

class AnimationStateSyncTest : public AnimationFixture
{
protected:
  NetworkView* Observing(Animation* animation)
  {
    NetworkView* view = AddTestComponent<NetworkView>(*animation->GetGameObjectPtr());
    view->SetObserved(animation);
    view->SetStateSynchronization(kStateSyncUnreliable);
    return view;
  }
};

TEST_F(AnimationStateSyncTest, EachStatesEnabledFlagWeightAndTimeTravelInOrder)
{
  AnimationClip* a = MakeSlide("a", 1), * b = MakeSlide("b", 2), * c = MakeSlide("c", 3);
  Animation* source = MakeAnimated("Source", {a, b, c});
  Animation* copy = MakeAnimated("Copy", {a, b, c});
  AnimationState* state = source->GetState("b");
  state->SetEnabled(true);
  state->SetWeight(0.5f);
  state->SetTime(0.25f);
  std::size_t bits = 0;
  Carry(*Observing(source), *Observing(copy), nullptr, &bits);
  // Three states of three values each: a bit and two floats.
  EXPECT_EQ(bits, 12u * 8u + 3u * 65u);
  AnimationState* arrived = copy->GetState("b");
  EXPECT_TRUE(arrived->GetEnabled());
  EXPECT_EQ(arrived->GetWeight(), 0.5f);
  EXPECT_EQ(arrived->GetTime(), 0.25f);
  EXPECT_FALSE(copy->GetState("a")->GetEnabled());
}
}
