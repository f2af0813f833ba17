/*
 * Reads a short text into a preset name and optional asset and object names, then sets up a
 * particle system and its renderer from them. Parsing checks only the wording; the names are
 * looked up in the second step, against what the level holds so far. There the preset is applied
 * first, and the material, plane and death entries then adjust its result. A failed lookup returns
 * false with the preset's settings already in place.
 */
#include "SampleGame/Builder/SampleParticles.h"
#include <sstream>
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Shaders/Material.h"

namespace
{
  // Replaces the keys of the maximum curve and sets the scalar beside it. UpdateOptimized comes
  // last because it has to see the final keys and scalar.
  void Curve(MinMaxCurve& curve, std::initializer_list<Keyframe> keys, float scalar)
  {
    std::vector<Keyframe> k(keys);
    curve.maxCurve.Assign(k.data(), k.data() + k.size());
    curve.minMaxState = kMinMaxCurve;
    curve.scalar = scalar;
    curve.UpdateOptimized();
  }
  // Writes just the first two colour keys; their times, the alpha keys and the key counts stay as
  // the gradient had them.
  void Gradient2(MinMaxGradient& g, ColorRGBA32 from, ColorRGBA32 to)
  {
    g.minMaxState = 1;
    g.maxGradient.m_Keys[0] = from;
    g.maxGradient.m_Keys[1] = to;
  }

  // Water thrown up in a narrow cone, falling back, bouncing once on the ground.
  void Fountain(ParticleSystem& s, ParticleSystemRenderer& r)
  {
    s.GetSettings().randomSeed = 2024;
    s.m_Initial.startLifetime.SetScalar(1.6f);
    s.m_Initial.startSpeed.SetScalar(4.2f);
    s.m_Initial.startSize.SetScalar(0.2f);
    s.m_Initial.gravityModifier = 0.9f;
    s.m_Initial.startColor.maxColor = ColorRGBA32(170, 210, 255, 255);
    // Above what the rate needs: 160 a second living 1.6 s makes about 256 at a time.
    s.m_Initial.maxNumParticles = 600;
    s.m_Shape.type = kShapeCone;
    s.m_Shape.angle = 12.0f;
    s.m_Shape.radius = 0.08f;
    s.m_Emission.rate.SetScalar(160.0f);
    s.m_Color.m_Enabled = true;
    Gradient2(s.m_Color.gradient, ColorRGBA32(255, 255, 255, 255), ColorRGBA32(120, 160, 255, 0));
    s.m_Size.m_Enabled = true;
    // The curve scales the start size over the life, so a drop grows from 0.12 to 0.28.
    Curve(s.m_Size.curve, {Keyframe(0, 0.6f), Keyframe(1, 1.4f)}, 1.0f);
    // Takes effect only with a plane in the description; ConfigureSampleParticles switches
    // collision off again without one.
    s.m_Collision.m_Enabled = true;
    s.m_Collision.bounce = 0.35f;
    s.m_Collision.dampen = 0.2f;
    s.m_Collision.energyLossOnCollision = 0.35f;
    r.m_RenderMode = kParticleRenderBillboard;
  }
  // A short burst of spray where a drop lands or dies.
  void Splash(ParticleSystem& s, ParticleSystemRenderer& r)
  {
    s.GetSettings().randomSeed = 77;
    // The system does not start by itself. It is meant to be set off by another system that names
    // it under "death".
    s.GetSettings().playOnAwake = false;
    s.GetSettings().moveWithTransform = false;
    s.m_Initial.startLifetime.SetScalar(0.35f);
    s.m_Initial.startSpeed.SetScalar(1.2f);
    s.m_Initial.startSize.SetScalar(0.06f);
    s.m_Initial.gravityModifier = 0.5f;
    s.m_Initial.startColor.maxColor = ColorRGBA32(200, 230, 255, 200);
    s.m_Initial.maxNumParticles = 800;
    s.m_Shape.type = kShapeHemisphere;
    s.m_Shape.radius = 0.05f;
    // With no steady rate, the particles come from the single burst of two set here.
    s.m_Emission.rate.SetScalar(0.0f);
    s.m_Emission.m_BurstCount = 1;
    s.m_Emission.counts[0] = 2;
    r.m_RenderMode = kParticleRenderStretched;
    r.m_LengthScale = 1.5f;
    r.m_VelocityScale = 0.05f;
  }
  // Smoke rising from the tower top: a 2 x 2 sheet of puffs, drawn back to front.
  void Smoke(ParticleSystem& s, ParticleSystemRenderer& r)
  {
    s.GetSettings().randomSeed = 5150;
    s.GetSettings().moveWithTransform = false;
    s.m_Initial.startLifetime.SetScalar(4.0f);
    s.m_Initial.startSpeed.SetScalar(0.8f);
    s.m_Initial.startSize.SetScalar(1.2f);
    s.m_Initial.startRotation.SetScalar(0.0f);
    s.m_Initial.startColor.maxColor = ColorRGBA32(150, 150, 150, 180);
    // Smoke needs far fewer: 10 a second living 4 s makes about 40 at a time.
    s.m_Initial.maxNumParticles = 200;
    s.m_Shape.type = kShapeCone;
    s.m_Shape.angle = 15.0f;
    s.m_Shape.radius = 0.4f;
    s.m_Emission.rate.SetScalar(10.0f);
    s.m_Size.m_Enabled = true;
    Curve(s.m_Size.curve, {Keyframe(0, 0.5f), Keyframe(1, 2.0f)}, 1.0f);
    s.m_Color.m_Enabled = true;
    Gradient2(s.m_Color.gradient, ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 0));
    s.m_Rotation.m_Enabled = true;
    s.m_Rotation.curve.SetScalar(0.4f);
    s.m_UV.m_Enabled = true;
    s.m_UV.tilesX = 2;
    s.m_UV.tilesY = 2;
    // Slopes of 1 at both keys make the curve a straight line from 0 to 1, so the sheet's frames
    // advance evenly over the life.
    Curve(s.m_UV.frameOverTime, {Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1)}, 1.0f);
    s.m_Force.m_Enabled = true;
    s.m_Force.x.SetScalar(0.3f);
    s.m_Force.y.SetScalar(0.2f);
    s.m_Force.z.SetScalar(0.0f);
    s.m_Force.inWorldSpace = true;
    r.m_RenderMode = kParticleRenderBillboard;
    r.m_SortMode = 1;
  }
}

// Accepts the preset and then pairs of a key and a name, in any order, such as "fountain material
// Water plane Ground". A repeated key keeps its last name. Fields that are not mentioned are not
// cleared, so out should be freshly made.
bool ParseParticleDescription(const std::string& text, ParticleDescription& out, std::string& problem)
{
  std::istringstream words(text);
  words >> out.preset;
  if (out.preset != "fountain" && out.preset != "splash" && out.preset != "smoke")
    return problem = "particles take fountain, splash or smoke, not \"" + out.preset + "\"", false;
  std::string word, value;
  while (words >> word)
  {
    // Rejects both a key without a name and an unknown key.
    if (!(words >> value) || (word != "material" && word != "plane" && word != "death"))
      return problem = "particles take a preset, then material, plane or death with a name", false;
    (word == "material" ? out.material : word == "plane" ? out.plane : out.death) = value;
  }
  return true;
}

// The two components are cast without a check, so the caller must pass a ParticleSystem and a
// ParticleSystemRenderer. A preset other than fountain or splash is treated as smoke, which relies
// on ParseParticleDescription having refused other names.
bool ConfigureSampleParticles(const ParticleDescription& d, const std::map<std::string, Object*>& named,
                              const std::map<std::string, std::map<std::string, Object*> >& objects, Component& systemComponent,
                              Component& rendererComponent, std::string& problem)
{
  ParticleSystem& system = static_cast<ParticleSystem&>(systemComponent);
  ParticleSystemRenderer& renderer = static_cast<ParticleSystemRenderer&>(rendererComponent);
  if (d.preset == "fountain")
    Fountain(system, renderer);
  else if (d.preset == "splash")
    Splash(system, renderer);
  else
    Smoke(system, renderer);
  if (!d.material.empty())
  {
    auto material = named.find(d.material);
    if (material == named.end() || material->second->GetClassID() != ClassID::Material)
      return problem = "particles: \"" + d.material + "\" is no Material asset of this level", false;
    // The renderer is given one slot before slot 0 is filled. Without a material in the
    // description its slots are left alone.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(static_cast<Material*>(material->second)), 0);
  }
  // Finds a component by object and class name, or null if either is unknown. Only objects already
  // in the map are found, so a plane or death object has to be described earlier in the level.
  auto component = [&objects](const std::string& object, const char* className) -> Object* {
    auto o = objects.find(object);
    if (o == objects.end())
      return nullptr;
    auto c = o->second.find(className);
    return c != o->second.end() ? c->second : nullptr;
  };
  if (!d.plane.empty())
  {
    Object* plane = component(d.plane, "Transform");
    if (plane == nullptr)
      return problem = "particles: no object \"" + d.plane + "\" described before for the plane", false;
    // Fills the first plane slot but does not switch collision on; among the presets only the
    // fountain does that.
    system.m_Collision.planes[0] = PPtr<Transform>(static_cast<Transform*>(plane));
  }
  else
    system.m_Collision.m_Enabled = false;
  if (!d.death.empty())
  {
    Object* sub = component(d.death, "ParticleSystem");
    if (sub == nullptr)
      return problem = "particles: no object with particles \"" + d.death + "\" described before", false;
    system.m_Sub.m_Enabled = true;
    // One system serves both events, so a drop that hits the plane and later dies can set it off
    // at each.
    system.m_Sub.subEmitterDeath = PPtr<ParticleSystem>(static_cast<ParticleSystem*>(sub));
    system.m_Sub.subEmitterCollision = PPtr<ParticleSystem>(static_cast<ParticleSystem*>(sub));
  }
  return true;
}
