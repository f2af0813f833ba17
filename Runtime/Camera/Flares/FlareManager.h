#pragma once
// The process-wide register of lens flare sources (lens flare components and lights
// with a flare asset): a slot per source, and for each camera with a flare layer one
// visibility value per slot, faded towards 1 while the source is in view and no
// physics ray is blocked, towards 0 otherwise. Each such camera draws the visible
// sources' flares over its image. Main thread only.

#include <map>
#include <vector>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Flare;
class Material;

struct FlareEntry
{
  ColorRGBAf color;
  Vector3f position;   // world position, or the unit direction a directional source shines in
  int flare;           // instance ID of the Flare asset, 0 for none
  int layerBit;
  int ignoreLayers;
  float brightness;
  bool directional;
  bool used;
};

class FlareManager
{
public:
  int AddFlare();
  // Handles that name no slot change nothing.
  void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness, const ColorRGBAf& color,
                   int layerBit, int ignoreLayers);
  void DeleteFlare(int handle);
  void AddCamera(const Camera& camera);
  void RemoveCamera(const Camera& camera);
  // Fades and draws for the render manager's current camera.
  void RenderFlares();
  void UpdateVisibility(const Camera& camera);

  int GetSlotCount() const { return int(m_Slots.size()); }
  const FlareEntry& GetSlot(int handle) const { return m_Slots[size_t(handle)]; }
  // -1 when the camera has no list.
  float GetVisibility(const Camera& camera, int handle) const;
  // The flare material; made from "Internal-Flare.shader" when it can be had (tried
  // again at each draw while it cannot).
  Material* GetFlareMaterial();

private:
  bool IsValidHandle(int handle) const { return handle >= 0 && size_t(handle) < m_Slots.size(); }

  std::vector<FlareEntry> m_Slots;
  // By the camera's instance ID: a freed camera's address can name a new one.
  std::map<int, std::vector<float> > m_Visibility;
  int m_Material = 0;
};

FlareManager& GetFlareManager();
// The camera's post-scene flare drawing: when its GameObject has an enabled flare layer.
void RenderCameraFlares(Camera& camera);

// The built-in flare shader's text, for the built-in resources the data build writes.
const char* GetFlareShaderText();
