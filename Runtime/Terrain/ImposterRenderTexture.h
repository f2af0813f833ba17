#pragma once
// The pictures of a terrain's tree prototypes for its billboards: one strip per
// prototype in one render texture, drawn by a hidden orthographic camera from the
// viewing camera's direction and drawn again only when that turns by 0.1 degree or more.

#include <vector>
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

class Camera;
class RenderTexture;
class TreeDatabase;

class ImposterRenderTexture
{
public:
  explicit ImposterRenderTexture(TreeDatabase& database);
  ~ImposterRenderTexture();
  ImposterRenderTexture(const ImposterRenderTexture&) = delete;
  ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

  void UpdateImposters(Camera& camera);
  void GetBillboardParams(float* out1, float* out2) const;
  void Invalidate();
  // The texture width for the prototypes' aspects: the nearest power of two to the
  // sum of their strips, at most the largest width.
  static int ComputeTextureWidth(const std::vector<float>& aspects, std::vector<Rectf>* areas);

  bool IsEnabled() const { return m_Enabled; }
  RenderTexture* GetTexture() const { return m_Texture; }
  const std::vector<Rectf>& GetAreas() const { return m_ImposterAreas; }
  const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
  float GetLastPitch() const { return m_LastPitch; }
  float GetLastYaw() const { return m_LastYaw; }
  // How many times UpdateImposters drew the pictures.
  int GetRenderCount() const { return m_RenderCount; }
  // Angles in radians: true when the pictures must be drawn again.
  bool NeedsRender(float pitch, float yaw) const;
  void SetLastAngles(float pitch, float yaw) { m_LastPitch = pitch; m_LastYaw = yaw; }

private:
  void RenderImposter(const Rectf& area, int prototype);

  TreeDatabase* m_Database;
  std::vector<Rectf> m_ImposterAreas;
  Camera* m_Camera;
  int m_CameraObjectID;
  RenderTexture* m_Texture;
  int m_TextureID;
  bool m_Enabled;
  float m_LastPitch, m_LastYaw;
  int m_ImposterHeight;
  int m_MaxWidth;
  Matrix4x4f m_CameraToWorld;
  int m_RenderCount;
};

float DeltaAngleRad(float a, float b);
