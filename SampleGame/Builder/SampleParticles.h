#pragma once
// The particle systems of the sample game's description:
//   particles = fountain | splash | smoke [material <Material asset>] [plane <object>] [death <object>]
// A preset sets the system's modules; "plane" collides with that object's Transform (its
// y axis up), "death" names the object (described before) whose system bursts where a
// particle dies or collides. A ParticleSystemRenderer draws it with the material.
#include <map>
#include <string>
#include <vector>

class Component;
class GameObject;
class Object;

struct ParticleDescription
{
  std::string preset;
  std::string material;
  std::string plane;
  std::string death;
};

// False with the reason in problem.
bool ParseParticleDescription(const std::string& text, ParticleDescription& out, std::string& problem);
// Sets up the system and renderer made by the caller from the description; named holds
// the level's assets, objects the level's components by object and class name.
bool ConfigureSampleParticles(const ParticleDescription& description, const std::map<std::string, Object*>& named,
                              const std::map<std::string, std::map<std::string, Object*> >& objects, Component& system, Component& renderer,
                              std::string& problem);
