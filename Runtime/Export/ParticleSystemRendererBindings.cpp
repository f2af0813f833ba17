// Script access to ParticleSystemRenderer: its fields read and written directly; the
// mesh setter stores the managed mesh's instance ID and refreshes the cached mesh.
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"

namespace
{
  // Exposes the renderer's settings to scripts by resolving the wrapper through Self and then
  // touching the native members themselves. The scalar properties are plain loads and stores, so a
  // new value is kept exactly as given and no other work is triggered. The mesh is the exception:
  // it is held as a reference by instance ID, and changing it takes a second step that brings the
  // renderer's cached mesh up to date.
  ParticleSystemRenderer& Self(MonoObject* self) { return *ResolveScriptObjectOrRaise<ParticleSystemRenderer>(self); }

  // The render mode crosses as a plain int, and this layer does not check that the number is a
  // known mode.
  int GetRenderMode(MonoObject* self) { return Self(self).m_RenderMode; }
  void SetRenderMode(MonoObject* self, int v) { Self(self).m_RenderMode = v; }
  float GetLengthScale(MonoObject* self) { return Self(self).m_LengthScale; }
  void SetLengthScale(MonoObject* self, float v) { Self(self).m_LengthScale = v; }
  float GetVelocityScale(MonoObject* self) { return Self(self).m_VelocityScale; }
  void SetVelocityScale(MonoObject* self, float v) { Self(self).m_VelocityScale = v; }
  float GetCameraVelocityScale(MonoObject* self) { return Self(self).m_CameraVelocityScale; }
  void SetCameraVelocityScale(MonoObject* self, float v) { Self(self).m_CameraVelocityScale = v; }
  float GetMaxParticleSize(MonoObject* self) { return Self(self).m_MaxParticleSize; }
  void SetMaxParticleSize(MonoObject* self, float v) { Self(self).m_MaxParticleSize = v; }
  MonoObject* GetMesh(MonoObject* self)
  {
    // The resolved reference is kept in a local because the member is used twice below, which
    // avoids resolving the wrapper again.
    ParticleSystemRenderer& renderer = Self(self);
    // An unset reference passes null on without calling Get, so a lookup is made only when there
    // is an ID to look up.
    return GetOrCreateScriptWrapper(renderer.m_Mesh.IsNull() ? nullptr : renderer.m_Mesh.Get());
  }
  void SetMesh(MonoObject* self, MonoObject* mesh)
  {
    ParticleSystemRenderer& renderer = Self(self);
    // Only the ID is taken from the managed wrapper, without resolving the native mesh here. A
    // null mesh stores 0, which clears the reference.
    renderer.m_Mesh.SetInstanceID(mesh != nullptr ? WrapperFields(mesh)->instanceID : 0);
    // This must follow the new ID: without it the renderer would go on with the mesh cached for
    // the previous one.
    renderer.UpdateCachedMesh();
  }
}

REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::get_renderMode", &GetRenderMode);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::set_renderMode", &SetRenderMode);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::get_lengthScale", &GetLengthScale);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::set_lengthScale", &SetLengthScale);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::get_velocityScale", &GetVelocityScale);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::set_velocityScale", &SetVelocityScale);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::get_cameraVelocityScale", &GetCameraVelocityScale);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::set_cameraVelocityScale", &SetCameraVelocityScale);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::get_maxParticleSize", &GetMaxParticleSize);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::set_maxParticleSize", &SetMaxParticleSize);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::get_mesh", &GetMesh);
REGISTER_INTERNAL_CALL("ZentuEngine.ParticleSystemRenderer::set_mesh", &SetMesh);
