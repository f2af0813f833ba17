// Script access to the legacy particle components (ZentuEngine.ParticleEmitter,
// ParticleAnimator and ParticleRenderer): mostly their fields; the particle array
// converted to and from the script's Particle, a few settings clamped, and the colour
// animation and UV tiles checked before the component is resolved.
#include <algorithm>
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptBindingSupport.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"

namespace
{
  // Each emitter call resolves its component afresh through this helper, so no native pointer is
  // kept between calls. The result is dereferenced at once, which relies on the raising resolver
  // not coming back with null.
  ParticleEmitter& Emitter(MonoObject* self) { return *ResolveScriptObjectOrRaise<ParticleEmitter>(self); }
  ParticleAnimator& Animator(MonoObject* self) { return *ResolveScriptObjectOrRaise<ParticleAnimator>(self); }
  ParticleRenderer& PRenderer(MonoObject* self) { return *ResolveScriptObjectOrRaise<ParticleRenderer>(self); }

// Expands to a Get_/Set_ pair for one float field. With CLAMP true the setter floors the value at
// zero, so -2.5 is stored as 0 and 3 stays 3; there is no upper limit. Each setter touches its own
// field alone, so the min and max of a pair are not held in order here.
#define EMITTER_FLOAT(NAME, FIELD, CLAMP) \
  float Get_##NAME(MonoObject* self) { return Emitter(self).FIELD; } \
  void Set_##NAME(MonoObject* self, float v) { Emitter(self).FIELD = CLAMP ? std::max(v, 0.0f) : v; }
  // The last argument decides whether negatives survive. Sizes, energies, emission rates and the
  // random angular velocity are floored at zero, while emitterVelocityScale and angularVelocity
  // pass false because their sign counts: an angular velocity of -90 is stored as -90.
  EMITTER_FLOAT(minSize, minSize, true)
  EMITTER_FLOAT(maxSize, maxSize, true)
  EMITTER_FLOAT(minEnergy, minEnergy, true)
  EMITTER_FLOAT(maxEnergy, maxEnergy, true)
  EMITTER_FLOAT(minEmission, minEmission, true)
  EMITTER_FLOAT(maxEmission, maxEmission, true)
  EMITTER_FLOAT(emitterVelocityScale, emitterVelocityScale, false)
  EMITTER_FLOAT(angularVelocity, angularVelocity, false)
  EMITTER_FLOAT(rndAngularVelocity, rndAngularVelocity, true)
#undef EMITTER_FLOAT

  bool GetEmit(MonoObject* self) { return Emitter(self).GetEmit(); }
  void SetEmit(MonoObject* self, bool v) { Emitter(self).SetEmit(v); }
  // Vectors cross the script boundary by pointer: the getter fills the caller's storage and the
  // setter copies out of it, so neither side keeps the other's address. The same pattern serves
  // the other vector properties in these bindings.
  void GetWorldVelocity(MonoObject* self, Vector3f* out) { *out = Emitter(self).worldVelocity; }
  void SetWorldVelocity(MonoObject* self, const Vector3f* v) { Emitter(self).worldVelocity = *v; }
  void GetLocalVelocity(MonoObject* self, Vector3f* out) { *out = Emitter(self).localVelocity; }
  void SetLocalVelocity(MonoObject* self, const Vector3f* v) { Emitter(self).localVelocity = *v; }
  void GetRndVelocity(MonoObject* self, Vector3f* out) { *out = Emitter(self).rndVelocity; }
  void SetRndVelocity(MonoObject* self, const Vector3f* v) { Emitter(self).rndVelocity = *v; }
  bool GetUseWorldSpace(MonoObject* self) { return Emitter(self).useWorldSpace; }
  void SetUseWorldSpace(MonoObject* self, bool v) { Emitter(self).useWorldSpace = v; }
  bool GetRndRotation(MonoObject* self) { return Emitter(self).rndRotation; }
  void SetRndRotation(MonoObject* self, bool v) { Emitter(self).rndRotation = v; }
  // Returns a snapshot in a new managed array. Changing an element in script has no effect on the
  // emitter until the array is handed back through SetParticles.
  MonoArray* GetParticles(MonoObject* self)
  {
    ParticleEmitter& e = Emitter(self);
    // The count is read once and used both to size the array and to bound the read, so the two
    // cannot disagree.
    const int n = e.GetParticleCount();
    // The elements are filled in place as ScriptParticle, so that struct and the managed particle
    // class must keep the same layout; a field added to one alone would shift the data of every
    // later element.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().particle, uintptr_t(n));
    // With no particles the script receives an empty array, not null. A failed allocation skips
    // the read and returns null.
    if (array != nullptr && n > 0)
      e.ReadParticles(GetMonoArrayElements<ScriptParticle>(array), 0, n);
    return array;
  }
  // Replaces the emitter's particles with the script's array. A null array and an empty one take
  // the same path: the length is 0 and the emitter is given a null pointer with a count of 0.
  // Compare SetUVTiles, where null raises.
  void SetParticles(MonoObject* self, MonoArray* particles)
  {
    const int n = GetMonoArrayLengthOrZero(particles);
    ParticleEmitter& e = Emitter(self);
    e.SetParticles(n > 0 ? GetMonoArrayElements<ScriptParticle>(particles) : nullptr, n);
  }
  int GetParticleCount(MonoObject* self) { return Emitter(self).GetParticleCount(); }
  void ClearParticles(MonoObject* self) { Emitter(self).ClearParticles(); }
  void Emit2(MonoObject* self, int count) { Emitter(self).EmitFromScript(count); }
  // The script passes these arguments as one block that Emit3 reads through a pointer, so the
  // order and types of the fields must match the managed struct exactly. With three floats to a
  // vector and four to a colour, the block is 14 floats in a row, 56 bytes.
  struct EmitterEmitArguments
  {
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy;
    ColorRGBAf color;
    float rotation;
    float angularVelocity;
  };
  void Emit3(MonoObject* self, const EmitterEmitArguments* a)
  {
    // The script's colour arrives as floats, but EmitParticle takes the packed form, so it is
    // converted first. The other arguments are forwarded unchanged.
    ColorRGBA32 color;
    ColorRGBA32::FromColorRGBAf(color, a->color);
    Emitter(self).EmitParticle(a->position, a->velocity, a->size, a->energy, color, a->rotation, a->angularVelocity);
  }
  // Advances the emitter by the script's time step on demand, using the component's own update; dt
  // is passed on as given.
  void Simulate(MonoObject* self, float dt) { Emitter(self).UpdateEmitter(dt); }
  bool GetEnabled(MonoObject* self) { return Emitter(self).GetEnabled(); }
  void SetEnabled(MonoObject* self, bool v) { Emitter(self).SetEnabled(v); }

  // The animator's plain settings are read and written directly on its fields, with no clamping on
  // the way. Autodestruct and the colour animation are the exceptions and go through the
  // component's methods.
  bool GetDoesAnimateColor(MonoObject* self) { return Animator(self).m_DoesAnimateColor; }
  void SetDoesAnimateColor(MonoObject* self, bool v) { Animator(self).m_DoesAnimateColor = v; }
  void GetWorldRotationAxis(MonoObject* self, Vector3f* out) { *out = Animator(self).m_WorldRotationAxis; }
  void SetWorldRotationAxis(MonoObject* self, const Vector3f* v) { Animator(self).m_WorldRotationAxis = *v; }
  void GetLocalRotationAxis(MonoObject* self, Vector3f* out) { *out = Animator(self).m_LocalRotationAxis; }
  void SetLocalRotationAxis(MonoObject* self, const Vector3f* v) { Animator(self).m_LocalRotationAxis = *v; }
  float GetSizeGrow(MonoObject* self) { return Animator(self).m_SizeGrow; }
  void SetSizeGrow(MonoObject* self, float v) { Animator(self).m_SizeGrow = v; }
  void GetRndForce(MonoObject* self, Vector3f* out) { *out = Animator(self).m_RndForce; }
  void SetRndForce(MonoObject* self, const Vector3f* v) { Animator(self).m_RndForce = *v; }
  void GetForce(MonoObject* self, Vector3f* out) { *out = Animator(self).m_Force; }
  void SetForce(MonoObject* self, const Vector3f* v) { Animator(self).m_Force = *v; }
  float GetDamping(MonoObject* self) { return Animator(self).m_Damping; }
  void SetDamping(MonoObject* self, float v) { Animator(self).m_Damping = v; }
  bool GetAutodestruct(MonoObject* self) { return Animator(self).GetAutodestruct(); }
  void SetAutodestruct(MonoObject* self, bool v) { Animator(self).SetAutodestruct(v); }
  // Reads the five colours into a local buffer, then copies them into a new managed array. As with
  // GetParticles, the script must assign the array back for its edits to count.
  MonoArray* GetColorAnimation(MonoObject* self)
  {
    ColorRGBAf colors[5];
    Animator(self).GetColorAnimation(colors);
    // The 5 here, the size of the local buffer and the length test in SetColorAnimation have to
    // change together.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().color, 5);
    if (array != nullptr)
      std::copy(colors, colors + 5, GetMonoArrayElements<ColorRGBAf>(array));
    return array;
  }
  // Checks the array before resolving the component, so a bad array raises without touching the
  // animator, whatever state self is in.
  void SetColorAnimation(MonoObject* self, MonoArray* colors)
  {
    // This test must come first, because the length below is read with the variant that does not
    // treat null as zero.
    if (colors == nullptr)
      RaiseNullReferenceExceptionFormat("%s", "(null)");
    // The component receives a bare pointer with no count, so this is the place where the length
    // is enforced: 4 or 6 colours raise, and only 5 go through.
    if (GetMonoArrayLength(colors) != 5)
      RaiseZentuException("%s", " Array needs to contain exactly 5 Colors for colorAnimation.");
    Animator(self).SetColorAnimation(GetMonoArrayElements<ColorRGBAf>(colors));
  }

  // The render mode the script sees is the m_StretchParticles integer itself, passed both ways
  // without translation or a range check in this layer.
  int GetRenderMode(MonoObject* self) { return PRenderer(self).m_StretchParticles; }
  void SetRenderMode(MonoObject* self, int v) { PRenderer(self).m_StretchParticles = v; }
  float GetLengthScale(MonoObject* self) { return PRenderer(self).m_LengthScale; }
  void SetLengthScale(MonoObject* self, float v) { PRenderer(self).m_LengthScale = v; }
  float GetVelocityScale(MonoObject* self) { return PRenderer(self).m_VelocityScale; }
  void SetVelocityScale(MonoObject* self, float v) { PRenderer(self).m_VelocityScale = v; }
  float GetCameraVelocityScale(MonoObject* self) { return PRenderer(self).m_CameraVelocityScale; }
  void SetCameraVelocityScale(MonoObject* self, float v) { PRenderer(self).m_CameraVelocityScale = v; }
  float GetMaxParticleSize(MonoObject* self) { return PRenderer(self).m_MaxParticleSize; }
  void SetMaxParticleSize(MonoObject* self, float v) { PRenderer(self).m_MaxParticleSize = v; }
  // The UV tile counts and cycles go through the renderer's accessors, unlike the scale fields
  // above, so any rule the renderer applies to them is kept.
  int GetXTile(MonoObject* self) { return PRenderer(self).GetUVAnimationXTile(); }
  void SetXTile(MonoObject* self, int v) { PRenderer(self).SetUVAnimationXTile(v); }
  int GetYTile(MonoObject* self) { return PRenderer(self).GetUVAnimationYTile(); }
  void SetYTile(MonoObject* self, int v) { PRenderer(self).SetUVAnimationYTile(v); }
  float GetCycles(MonoObject* self) { return PRenderer(self).GetUVAnimationCycles(); }
  void SetCycles(MonoObject* self, float v) { PRenderer(self).SetUVAnimationCycles(v); }
  // Copies the renderer's UV frames into a new managed array. The frames are held by reference
  // until the copy, and the array is sized from that same vector. No frames gives an empty array,
  // and a failed allocation gives null.
  MonoArray* GetUVTiles(MonoObject* self)
  {
    const std::vector<Rectf>& frames = PRenderer(self).GetUVFrames();
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), GetCommonScriptingClasses().rect, uintptr_t(frames.size()));
    // Elements are written as Rectf, so the managed rect class must share its layout.
    if (array != nullptr && !frames.empty())
      std::copy(frames.begin(), frames.end(), GetMonoArrayElements<Rectf>(array));
    return array;
  }
  // Null raises here, while an empty array is accepted and passes a null pointer with a count of 0
  // to the renderer.
  void SetUVTiles(MonoObject* self, MonoArray* tiles)
  {
    if (tiles == nullptr)
      RaiseNullReferenceExceptionFormat("%s", "(null)");
    const int n = GetMonoArrayLength(tiles);
    PRenderer(self).SetUVFrames(n > 0 ? GetMonoArrayElements<Rectf>(tiles) : nullptr, n);
  }
}

// Joins the class prefix and NAME as adjacent string literals, so NAME must be a literal and not a
// variable: "get_emit" becomes "ZentuEngine.ParticleEmitter::get_emit". The full text is the key
// for the script side's declaration, so renaming a C++ function is harmless while changing the
// string breaks the binding.
#define EMITTER_CALL(NAME, FN) REGISTER_INTERNAL_CALL("ZentuEngine.ParticleEmitter::" NAME, FN)
EMITTER_CALL("get_emit", &GetEmit);
EMITTER_CALL("set_emit", &SetEmit);
EMITTER_CALL("get_minSize", &Get_minSize);
EMITTER_CALL("set_minSize", &Set_minSize);
EMITTER_CALL("get_maxSize", &Get_maxSize);
EMITTER_CALL("set_maxSize", &Set_maxSize);
EMITTER_CALL("get_minEnergy", &Get_minEnergy);
EMITTER_CALL("set_minEnergy", &Set_minEnergy);
EMITTER_CALL("get_maxEnergy", &Get_maxEnergy);
EMITTER_CALL("set_maxEnergy", &Set_maxEnergy);
EMITTER_CALL("get_minEmission", &Get_minEmission);
EMITTER_CALL("set_minEmission", &Set_minEmission);
EMITTER_CALL("get_maxEmission", &Get_maxEmission);
EMITTER_CALL("set_maxEmission", &Set_maxEmission);
EMITTER_CALL("get_emitterVelocityScale", &Get_emitterVelocityScale);
EMITTER_CALL("set_emitterVelocityScale", &Set_emitterVelocityScale);
// The INTERNAL_ names mark the properties that pass their struct by pointer; their functions take
// a Vector3f pointer where the scalar ones take or return the value itself.
EMITTER_CALL("INTERNAL_get_worldVelocity", &GetWorldVelocity);
EMITTER_CALL("INTERNAL_set_worldVelocity", &SetWorldVelocity);
EMITTER_CALL("INTERNAL_get_localVelocity", &GetLocalVelocity);
EMITTER_CALL("INTERNAL_set_localVelocity", &SetLocalVelocity);
EMITTER_CALL("INTERNAL_get_rndVelocity", &GetRndVelocity);
EMITTER_CALL("INTERNAL_set_rndVelocity", &SetRndVelocity);
EMITTER_CALL("get_useWorldSpace", &GetUseWorldSpace);
EMITTER_CALL("set_useWorldSpace", &SetUseWorldSpace);
EMITTER_CALL("get_rndRotation", &GetRndRotation);
EMITTER_CALL("set_rndRotation", &SetRndRotation);
EMITTER_CALL("get_angularVelocity", &Get_angularVelocity);
EMITTER_CALL("set_angularVelocity", &Set_angularVelocity);
EMITTER_CALL("get_rndAngularVelocity", &Get_rndAngularVelocity);
EMITTER_CALL("set_rndAngularVelocity", &Set_rndAngularVelocity);
EMITTER_CALL("get_particles", &GetParticles);
EMITTER_CALL("set_particles", &SetParticles);
EMITTER_CALL("get_particleCount", &GetParticleCount);
EMITTER_CALL("INTERNAL_CALL_ClearParticles", &ClearParticles);
// Emit2 takes just a particle count, while Emit3 takes the whole argument block for a single
// particle. The digits are part of the registered names.
EMITTER_CALL("Emit2", &Emit2);
EMITTER_CALL("Emit3", &Emit3);
EMITTER_CALL("Simulate", &Simulate);
EMITTER_CALL("get_enabled", &GetEnabled);
EMITTER_CALL("set_enabled", &SetEnabled);
#undef EMITTER_CALL

// Same joining as above under the animator's prefix. The #undef after each table keeps a later
// entry from being registered under the wrong class.
#define ANIMATOR_CALL(NAME, FN) REGISTER_INTERNAL_CALL("ZentuEngine.ParticleAnimator::" NAME, FN)
ANIMATOR_CALL("get_doesAnimateColor", &GetDoesAnimateColor);
ANIMATOR_CALL("set_doesAnimateColor", &SetDoesAnimateColor);
ANIMATOR_CALL("INTERNAL_get_worldRotationAxis", &GetWorldRotationAxis);
ANIMATOR_CALL("INTERNAL_set_worldRotationAxis", &SetWorldRotationAxis);
ANIMATOR_CALL("INTERNAL_get_localRotationAxis", &GetLocalRotationAxis);
ANIMATOR_CALL("INTERNAL_set_localRotationAxis", &SetLocalRotationAxis);
ANIMATOR_CALL("get_sizeGrow", &GetSizeGrow);
ANIMATOR_CALL("set_sizeGrow", &SetSizeGrow);
ANIMATOR_CALL("INTERNAL_get_rndForce", &GetRndForce);
ANIMATOR_CALL("INTERNAL_set_rndForce", &SetRndForce);
ANIMATOR_CALL("INTERNAL_get_force", &GetForce);
ANIMATOR_CALL("INTERNAL_set_force", &SetForce);
ANIMATOR_CALL("get_damping", &GetDamping);
ANIMATOR_CALL("set_damping", &SetDamping);
ANIMATOR_CALL("get_autodestruct", &GetAutodestruct);
ANIMATOR_CALL("set_autodestruct", &SetAutodestruct);
ANIMATOR_CALL("get_colorAnimation", &GetColorAnimation);
ANIMATOR_CALL("set_colorAnimation", &SetColorAnimation);
#undef ANIMATOR_CALL

#define RENDERER_CALL(NAME, FN) REGISTER_INTERNAL_CALL("ZentuEngine.ParticleRenderer::" NAME, FN)
// Script names and native names part ways in this table: particleRenderMode leads to
// m_StretchParticles, and uvTiles to the renderer's UV frames.
RENDERER_CALL("get_particleRenderMode", &GetRenderMode);
RENDERER_CALL("set_particleRenderMode", &SetRenderMode);
RENDERER_CALL("get_lengthScale", &GetLengthScale);
RENDERER_CALL("set_lengthScale", &SetLengthScale);
RENDERER_CALL("get_velocityScale", &GetVelocityScale);
RENDERER_CALL("set_velocityScale", &SetVelocityScale);
RENDERER_CALL("get_cameraVelocityScale", &GetCameraVelocityScale);
RENDERER_CALL("set_cameraVelocityScale", &SetCameraVelocityScale);
RENDERER_CALL("get_maxParticleSize", &GetMaxParticleSize);
RENDERER_CALL("set_maxParticleSize", &SetMaxParticleSize);
RENDERER_CALL("get_uvAnimationXTile", &GetXTile);
RENDERER_CALL("set_uvAnimationXTile", &SetXTile);
RENDERER_CALL("get_uvAnimationYTile", &GetYTile);
RENDERER_CALL("set_uvAnimationYTile", &SetYTile);
RENDERER_CALL("get_uvAnimationCycles", &GetCycles);
RENDERER_CALL("set_uvAnimationCycles", &SetCycles);
RENDERER_CALL("get_uvTiles", &GetUVTiles);
RENDERER_CALL("set_uvTiles", &SetUVTiles);
#undef RENDERER_CALL
