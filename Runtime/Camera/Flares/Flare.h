#pragma once
// The lens flare asset: one texture holding several images in a fixed layout and a
// list of elements, each an image of some size and colour placed on the line from the
// flare's source through the centre of the screen. Draw turns it into one camera-facing
// quad per element. Main thread only.

#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Texture;
struct ChannelAssignments;

struct FlareElement
{
  UInt32 m_ImageIndex;
  float m_Position;   // 0 at the source, 1 on the view axis, 2 mirrored through it
  float m_Size;
  ColorRGBAf m_Color;
  bool m_UseLightColor;
  bool m_Rotate;
  bool m_Zoom;
  bool m_Fade;

  FlareElement() : m_Fade(true) {}
  static const char* GetTypeString() { return "FlareElement"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
static_assert(sizeof(FlareElement) == 32, "the stored form of an element");

class Flare : public NamedObject
{
  DECLARE_ENGINE_CLASS(Flare, NamedObject, 121)
  DECLARE_OBJECT_SERIALIZE()
public:
  Flare(MemoryLabel label, CreationKind kind);
  ~Flare() override;

  void Reset() override;
  void Awake(AwakeReason reason) override;

  // The texture rectangle of one image of a layout, shrunk by the half texel.
  static void GetImageRect(int layout, int imageIndex, const float halfTexel[2], Vector2f& min, Vector2f& max);

  // Draws every element for a source at viewPoint (camera space). The caller has set
  // the view matrix to identity, bound "_FlareTexture" and applied the flare pass.
  void Draw(const Vector3f& viewPoint, float brightness, const ColorRGBAf& sourceColor, const ChannelAssignments& channels);

  std::vector<FlareElement>& GetElements() { return m_Elements; }
  const std::vector<FlareElement>& GetElements() const { return m_Elements; }
  Texture* GetTexture() const;
  int GetTextureInstanceID() const { return m_FlareTexture.GetInstanceID(); }
  void SetTexture(Texture* texture);
  int GetTextureLayout() const { return m_TextureLayout; }
  void SetTextureLayout(int layout) { m_TextureLayout = layout; }
  bool GetUseFog() const { return m_UseFog; }
  void SetUseFog(bool v) { m_UseFog = v; }
  const float* GetHalfTexel() const { return m_HalfTexel; }

private:
  std::vector<FlareElement> m_Elements;
  PPtr<Texture> m_FlareTexture;
  int m_TextureLayout;
  bool m_UseFog;
  float m_HalfTexel[2];   // -1: measured at the next draw
};
