#pragma once
// The level's halos (Halo components and lights with their halo on): one list, drawn by
// every camera at render queue 3000 as small fans in camera space with the halo
// material, whose falloff is the global "_HaloFalloff". Main thread only.

#include <vector>
#include "Runtime/BaseClasses/LevelGameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

struct HaloEntry
{
  Vector3f position;   // world
  ColorRGBA32 color;
  float size;          // world units
  int handle;          // 1 or more
  int layerBit;
};

// At most this many halos are drawn (21 vertices each stay below 65536).
constexpr int kMaxHalosDrawn = 3120;

class HaloManager : public LevelGameManager, public CustomRenderObject
{
  DECLARE_ENGINE_CLASS(HaloManager, LevelGameManager, 127)
public:
  HaloManager(MemoryLabel label, CreationKind kind) : LevelGameManager(label, kind) {}
  ~HaloManager() override;

  void Awake(AwakeReason reason) override;
  // The render manager's call at queue 3000 (RenderHalos).
  void Render() override { RenderHalos(); }

  int AddHalo();
  void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, float size, int layerBit);
  void DeleteHalo(int handle);
  void RenderHalos();

  const std::vector<HaloEntry>& GetHalos() const { return m_Halos; }

private:
  typedef std::vector<HaloEntry> HaloList;
  HaloList::iterator FindHalo(int handle);
  HaloList m_Halos;
  bool m_Registered = false;
};

// The level's manager (slot 20), or null.
HaloManager* GetHaloManager();
// The halo material, made from "Internal-Halo.shader" when it can be had.
class Material;
Material* GetHaloMaterial();
// The built-in halo shader's text, for the built-in resources the data build writes.
const char* GetHaloShaderText();
