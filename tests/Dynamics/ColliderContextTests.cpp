// Colliders added to a GameObject that shows something fit themselves to its bounds
// (the renderers' query reaches the physics layer through its hook); without bounds
// they take their plain defaults.
#include "Dynamics/PhysicsTestSupport.h"
#include "Filters/Mesh/MeshTestSupport.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Filters/MeshRenderers/MeshFilter.h"
#include "Runtime/Filters/MeshRenderers/MeshRenderer.h"

namespace
{
// Checks the sizes that new colliders take from the renderer bounds on their object, and the
// defaults they take without any. Shown builds an object with a box of known, uneven bounds, so
// the axes can be told apart. Fit adds the collider through the component factory and returns it
// for its values to be compared.
class ColliderContextFixture : public PhysicsFixture
{
protected:
  void TearDown() override
  {
    PhysicsFixture::TearDown();
    meshes.clear();
  }
  // An object showing a box from (-1, -1, -0.25) + offset to (1, 2, 0.75) + offset.
  GameObject* Shown(const Vector3f& offset)
  {
    meshes.push_back(MakeMesh());
    Mesh& m = *meshes.back();
    MakeCube(m);
    std::vector<Vector3f> v;
    for (uint32_t i = 0; i < m.GetVertexCount(); ++i)
    {
      Vector3f p = m.GetVertexBegin()[i];
      // Turns the cube from -1 to 1 into uneven bounds: y becomes -1 to 2 and z becomes -0.25 to
      // 0.75. The centre is then (0, 0.5, 0.25) and the half sizes (1, 1.5, 0.5).
      v.push_back(Vector3f(p.x, p.y * 1.5f + 0.5f, p.z * 0.5f + 0.25f) + offset);
    }
    m.SetVertices(v.data(), uint32_t(v.size()));
    m.RecalculateBounds();
    // Raised to y = 3 so that a fit in world space would show: the centres expected below are 0.5,
    // not 3.5.
    GameObject* go = Make("Shown", Vector3f(0, 3, 0));
    Add<MeshFilter>(go)->SetSharedMesh(PPtr<Mesh>(&m));
    Add<MeshRenderer>(go);
    return go;
  }
  template<class T> T* Fit(GameObject* go)
  {
    // The cast matches the class ID asked for, and a null result stays null for the caller to
    // check.
    return static_cast<T*>(ProduceAndAddComponentOfClass(*go, T::kClassID, nullptr, nullptr, nullptr));
  }
  std::vector<MeshPtr> meshes;
};

TEST_F(ColliderContextFixture, ACharacterControllerReachesTheWidestSideAndTheTop)
{
  CharacterController* c = Fit<CharacterController>(Shown(Vector3f(0, 0, 0)));
  ASSERT_NE(c, nullptr);
  EXPECT_FLOAT_EQ(c->GetRadius(), 1.0f);    // max(c.x + e.x, c.z + e.z) = max(1, 0.75)
  EXPECT_FLOAT_EQ(c->GetHeight(), 4.0f);    // 2 (c.y + e.y)
}

TEST_F(ColliderContextFixture, AWheelTakesItsRadiusAndCentreFromTheBounds)
{
  GameObject* go = Shown(Vector3f(0, 0, 0));
  Add<Rigidbody>(go);
  WheelCollider* w = Fit<WheelCollider>(go);
  ASSERT_NE(w, nullptr);
  // Equal to the half height of the bounds. The suspension distance is a tenth of the radius, as
  // in the plain defaults of 1 and 0.1.
  EXPECT_FLOAT_EQ(w->GetRadius(), 1.5f);
  EXPECT_FLOAT_EQ(w->GetSuspensionDistance(), 0.15f);
  EXPECT_FLOAT_EQ(w->GetCenter().y, 0.5f);
  EXPECT_FLOAT_EQ(w->GetCenter().z, 0.25f);
  EXPECT_EQ(w->GetForwardFriction().extremumValue, 20000.0f);
  EXPECT_EQ(w->GetSidewaysFriction().asymptoteSlip, 2.0f);
}

TEST_F(ColliderContextFixture, ARaycastColliderReachesDownItsBounds)
{
  RaycastCollider* r = Fit<RaycastCollider>(Shown(Vector3f(0, 0, 0)));
  ASSERT_NE(r, nullptr);
  // From the centre at y = 0.5, a length of 1.5 ends at -1, the bottom of the bounds.
  EXPECT_FLOAT_EQ(r->GetLength(), 1.5f);
  EXPECT_FLOAT_EQ(r->GetCenter().y, 0.5f);
}

TEST_F(ColliderContextFixture, WithoutBoundsThePlainDefaultsStand)
{
  GameObject* go = Make("Plain", Vector3f(0, 0, 0));
  CharacterController* c = Fit<CharacterController>(go);
  EXPECT_FLOAT_EQ(c->GetRadius(), 0.5f);
  EXPECT_FLOAT_EQ(c->GetHeight(), 2.0f);
  RaycastCollider* r = Fit<RaycastCollider>(Make("Line", Vector3f(0, 0, 0)));
  EXPECT_FLOAT_EQ(r->GetLength(), 1.0f);
  EXPECT_EQ(r->GetCenter(), Vector3f(0, 0, 0));
  GameObject* car = Make("Car", Vector3f(0, 0, 0));
  Add<Rigidbody>(car);
  WheelCollider* w = Fit<WheelCollider>(car);
  EXPECT_FLOAT_EQ(w->GetRadius(), 1.0f);
  EXPECT_FLOAT_EQ(w->GetSuspensionDistance(), 0.1f);
}
}
