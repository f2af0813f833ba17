#pragma once
// The forward loop's shadow half: which drawn objects receive the main directional
// light's shadow, its shadow map, the screen-space collection (and blur) of it, and the
// receiver constants and keywords of the base passes; the other shadowed pixel lights'
// maps (spot: a projected map, point: a cube map) for the additive passes. Main thread only.

#include <cstdint>
#include <vector>
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/Shadows.h"

class Light;
class RenderTexture;

class ForwardShadows
{
public:
  // A run of the loop; shadows only for the opaque list on a device and quality that have them.
  void Begin(bool opaque, size_t entryCount);
  bool Enabled() const { return m_Enabled; }
  // Entry k's part; answers whether it receives shadows here. addReceives: its additive
  // pass has shadow variants, so its shadowed pixel lights need maps.
  bool AddEntry(size_t k, const RenderQueueEntry& e, const ForwardLightsBlock& block, const ShadowCullData& cameraData, bool addReceives);
  bool ReceivesHere(size_t k) const { return k < m_ReceivesHere.size() && m_ReceivesHere[k] != 0; }
  const Light* GetMainShadowLight() const { return m_MainLight; }
  // Before the draw: the map and the collected screen texture; then the camera's own
  // target again. A given screen texture (the light pre-pass's, which it keeps) stands
  // for the main light's: its map is not rendered again.
  void RenderMaps(Camera& camera, const ShadowCullData& cameraData, const std::vector<RenderQueueEntry>& list,
                  RenderTexture* givenScreen = nullptr);
  // A base pass of the main light on a receiver: the screen texture and its keywords.
  bool SetupBasePass(const Camera& camera, const ForwardLightsBlock& block, size_t k);
  // An additive pass of pixel light L on entry k: L's map, constants and keywords when it
  // has one. True when the caller clears the keywords after the draw.
  bool SetupAdditivePass(const Camera& camera, const Light& light, size_t k);
  // After the draw: the no-shadow keywords, the textures back to the pool.
  void End();

  struct ShadowLightRecord
  {
    Matrix4x4f worldToShadow;
    MinMaxBox bounds;
    const Light* light;
    RenderTexture* map;
  };
  const std::vector<ShadowLightRecord>& GetShadowLightRecords() const { return m_Records; }

private:
  void AddShadowLightReceiver(const AABB& box, const ForwardLightsBlock& block, const Matrix4x4f& worldToCamera, float shadowDistance);
  RenderTexture* RenderLightShadows(Camera& camera, ShadowCullData& work, const Light& light, Matrix4x4f& outMatrix, const MinMaxBox& bounds,
                                    bool dual, const std::vector<RenderQueueEntry>& list);
  RenderTexture* CollectScreenSpaceShadows(Camera& camera, RenderTexture* map, const Light& light, const Matrix4x4f matrices[4],
                                           const ShadowCullData& work, bool dual, const std::vector<RenderQueueEntry>& list);

  bool m_Enabled = false;
  bool m_Soft = false;
  const Light* m_MainLight = nullptr;
  MinMaxBox m_ReceiverBounds;
  std::vector<int32_t> m_Receivers;
  std::vector<uint8_t> m_ReceivesHere;
  RenderTexture* m_Screen = nullptr;
  bool m_ScreenGiven = false;   // the pre-pass's: not released here
  Matrix4x4f m_MainMatrix = Matrix4x4f::Identity();
  std::vector<ShadowLightRecord> m_Records;
  // The fade constants of the run's camera for one strength: every base and additive
  // pass of a run sets them again, and they change only with the camera.
  bool m_FadeValid = false;
  float m_FadeStrength = 0.0f;
  Vector4f m_Fade, m_FadeCenter;
};

// A spot or point light whose whole sphere lies beyond the shadow distance along the view
// axis; never a directional light.
bool IsLightShadowBeyondDistance(const Light& light, const Matrix4x4f& worldToCamera, float shadowDistance);

// The receiver constants of one shadowed light: matrix, map, fade and the four tap offsets.
void SetupShadowReceiving(const Camera& camera, RenderTexture* map, const Matrix4x4f& worldToShadow, float strength, bool zeroFade);
// The same with the fade constants already made by CalculateShadowFadeParams.
void SetupShadowReceiving(RenderTexture* map, const Matrix4x4f& worldToShadow, Vector4f fade, const Vector4f& fadeCenter, bool zeroFade);
