// Continuous collision detection as a script asks for it: the mode set through the
// bindings, the fixed steps through the player loop's installed step, and the hit
// reported to the script.
#include <string>
#include "Dynamics/PhysicsScriptFixture.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Mono/ScriptWrappers.h"

namespace
{
class ContinuousCollisionScriptTest : public PhysicsScriptFixture
{
};

TEST_F(ContinuousCollisionScriptTest, APelletFiredContinuousHitsTheThinWallAndADiscreteOnePassesIt)
{
  const struct
  {
    int mode;
    const char* name;
    const char* trace;
  } cases[] = {{0, "Discrete", ""}, {1, "Continuous", "Pellet.Hit(Wall)"}, {2, "ContinuousDynamic", "Pellet.Hit(Wall)"}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    GameObject* wall = At("Wall", Vector3f(10, 0, 0));
    Add<BoxCollider>(wall)->SetSize(Vector3f(0.1f, 10, 10));
    GameObject* pellet = At("Pellet", Vector3f(0, 0, 0));
    Add<SphereCollider>(pellet)->SetRadius(0.1f);
    Rigidbody* body = Add<Rigidbody>(pellet);
    body->SetUseGravity(false);
    MonoBehaviour* shooter = AddScriptTo(pellet, "PelletShooter");
    Take();
    MonoObject* mode = CallScript(shooter, "Fire", {&const_cast<int&>(c.mode)});
    EXPECT_EQ(std::string(ConvertMonoStringToUTF8(reinterpret_cast<MonoString*>(mode)).c_str()), c.name);
    FixedSteps(10);
    EXPECT_EQ(Take(), c.trace);
    float x = pellet->QueryComponent<Transform>()->GetPosition().x;
    if (c.mode == 0)
      EXPECT_GT(x, 20.0f);
    else
      EXPECT_LT(x, 10.0f);
    DestroyObjectImmediate(pellet);
    DestroyObjectImmediate(wall);
  }
}
}
