// Script access to RaycastHit (ZentuEngine.RaycastHit): the texture coordinate of a
// hit, which only mesh and terrain colliders have; every other collider gives (0, 0).
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Terrain/TerrainCollider.h"

namespace
{
  // A mesh's texture coordinates at the hit, interpolated over its triangle by the hit's
  // barycentric coordinates; channel 1 falls back to channel 0 when the mesh lacks it.
  Vector2f MeshTexCoord(MeshCollider& collider, const Vector2f& bary, uint32_t face, int channel)
  {
    Mesh* mesh = collider.GetSharedMesh().Get();
    uint32_t corner[3];
    if (mesh == nullptr || !mesh->GetTriangle(face, corner))
      return Vector2f(0, 0);
    int set = -1;
    if (channel == 1 && mesh->HasChannel(kShaderChannelTexCoord1))
      set = 1;
    else if (mesh->HasChannel(kShaderChannelTexCoord0))
      set = 0;
    if (set < 0)
      return Vector2f(0, 0);
    StrideIterator<Vector2f> uv = mesh->GetUVChannel(set);
    const uint32_t count = mesh->GetVertexCount();
    if (corner[0] >= count || corner[1] >= count || corner[2] >= count)
      return Vector2f(0, 0);
    return uv[corner[0]] * (1 - bary.x - bary.y) + uv[corner[1]] * bary.x + uv[corner[2]] * bary.y;
  }

  Vector2f TerrainTexCoord(TerrainCollider& collider, const Vector3f& point)
  {
    Transform* t = collider.GetTransformPtr();
    Vector3f origin = t != nullptr ? t->GetPosition() : Vector3f(0, 0, 0);
    Vector3f r = collider.GetCachedInvSize();
    return Vector2f((point.x - origin.x) * r.x, (point.z - origin.z) * r.z);
  }

  void CalculateRaycastTexCoord(MonoObject* colliderObject, const Vector2f* bary, const Vector3f* point, UInt32 face, int channel, Vector2f* out)
  {
    *out = Vector2f(0, 0);
    Collider* collider = ResolveScriptObject<Collider>(colliderObject);
    if (collider == nullptr)
      return;
    if (MeshCollider* mesh = dynamic_cast<MeshCollider*>(collider))
      *out = MeshTexCoord(*mesh, *bary, face, channel);
    else if (TerrainCollider* terrain = dynamic_cast<TerrainCollider*>(collider))
      *out = TerrainTexCoord(*terrain, *point);
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.RaycastHit::INTERNAL_CALL_CalculateRaycastTexCoord", &CalculateRaycastTexCoord);
