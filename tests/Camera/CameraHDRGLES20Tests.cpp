// An HDR camera on the OpenGL ES 2.0 device, whose HDR buffers are of its default
// render-texture format rather than half floats: it is warned only where the render
// cannot make them.
#include <gtest/gtest.h>
#include <memory>
#include "BaseClasses/MessageTestSupport.h"
#include "GfxDevice/gles20/GLES20TestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Support/GlobalStateGuard.h"
#include "Support/LogCapture.h"

namespace
{
class CameraHDRGLES20 : public GLES20DeviceTest
{
protected:
  void SetUp() override
  {
    EnsureMessageSystemReady();
    GLES20DeviceTest::SetUp();
  }
  void TearDown() override
  {
    if (m_Object != nullptr)
      DestroyHierarchy(m_Object);
    m_QualitySlot.reset();
    if (m_Quality != nullptr)
      DeleteObject(m_Quality);
    GLES20DeviceTest::TearDown();
  }
  // A forward HDR camera under quality settings without anti-aliasing.
  Camera* MakeHDRCamera()
  {
    m_Quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Quality->Reset();
    m_QualitySlot = std::make_unique<ScopedManagerSlot>(kQualitySettingsManager, m_Quality);
    m_Quality->GetLevels()[size_t(m_Quality->GetCurrentIndex())].antiAliasing = 0;
    m_Object = MakeTransformObject("Eye");
    Camera* camera = AddTestComponent<Camera>(*m_Object);
    camera->SetHDR(true);
    camera->SetRenderingPath(1);
    return camera;
  }

  QualitySettings* m_Quality = nullptr;
  std::unique_ptr<ScopedManagerSlot> m_QualitySlot;
  GameObject* m_Object = nullptr;
};

const char* kFormatWarning = "HDR RenderTexture format is not supported on this platform. This camera will render without HDR buffers.";
}

TEST_F(CameraHDRGLES20, WithoutHalfFloatTargetsTheDefaultFormatDecidesTheWarning)
{
  Camera* camera = MakeHDRCamera();
  // A device without half-float targets: its HDR buffers take its default format.
  gGraphicsCaps.supportsRenderTextureFormat[2] = false;
  const int hdrFormat = m_Device->GetDefaultHDRRTFormat();
  ASSERT_NE(hdrFormat, 2);
  struct Case
  {
    bool defaultFormat;
    bool warned;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}})
  {
    gGraphicsCaps.supportsRenderTextureFormat[hdrFormat] = c.defaultFormat;
    LogCapture log;
    camera->Awake(kAwakeNoReason);
    EXPECT_EQ(log.Count(kFormatWarning), c.warned ? 1u : 0u) << "default format " << hdrFormat << " supported " << c.defaultFormat;
    // The warning and the render agree on whether this camera gets HDR buffers.
    EXPECT_EQ(camera->IsHDRPossible(), !c.warned);
  }
}
