#pragma once
// The Direct3D 9 back end over the reference library: the library folder pointed at
// the test build's copy, a profile chosen, the capability record and the device
// pointers put back afterwards, the census checked.

#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/d3d/D3D9Context.h"
#include "Runtime/GfxDevice/d3d/GfxDeviceD3D9.h"
#include "Support/D3D9ReferenceLibrary.h"
#include "Support/LogCapture.h"

// The console lines printed while it lives (the back end's messages go to the
// console, not the log).
class ConsoleCapture
{
public:
  ConsoleCapture() { testing::internal::CaptureStdout(); }
  ~ConsoleCapture()
  {
    if (!m_Done)
      testing::internal::GetCapturedStdout();
  }
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;
  // Ends the capture the first time.
  const std::string& Text()
  {
    if (!m_Done)
    {
      m_Text = testing::internal::GetCapturedStdout();
      m_Done = true;
    }
    return m_Text;
  }

private:
  std::string m_Text;
  bool m_Done = false;
};

// ARGB32 pixels (as a read-back gives them) as RGBA, as the OpenGL references keep them.
inline std::vector<uint8_t> ArgbToRgba(const std::vector<uint8_t>& argb)
{
  std::vector<uint8_t> rgba(argb.size());
  for (size_t i = 0; i + 3 < argb.size(); i += 4)
  {
    rgba[i] = argb[i + 1];
    rgba[i + 1] = argb[i + 2];
    rgba[i + 2] = argb[i + 3];
    rgba[i + 3] = argb[i];
  }
  return rgba;
}

class D3D9BackEndTest : public D3D9ReferenceTest
{
protected:
  void SetUp() override
  {
    D3D9ReferenceTest::SetUp();
    if (HasFatalFailure())
      return;
    m_SavedCaps = gGraphicsCaps;
    m_SavedDevice = GetGfxDevicePointer();
    m_SavedReal = GetRealGfxDevicePointer();
    std::string path = GetD3D9ReferenceLibraryPath();
    SetD3D9LibraryFolder(path.substr(0, path.rfind('/')).c_str());
  }
  void TearDown() override
  {
    DestroyDevice();
    SetGfxDevice(m_SavedDevice);
    SetRealGfxDevice(m_SavedReal);
    SetD3D9LibraryFolder(nullptr);
    gGraphicsCaps = m_SavedCaps;
    D3D9ReferenceTest::TearDown();
  }

  // The back end made as the selection makes it, installed as the current and real
  // device; with a size, the first resolution switch has made the Direct3D device.
  GfxDeviceD3D9* MakeBackEnd(const char* profile = "sm3", int width = 0, int height = 0, bool reference = false)
  {
    EXPECT_TRUE(control->SelectProfile(profile));
    GfxDevice* made = CreateGfxDeviceD3D9(reference);
    if (made == nullptr)
      return nullptr;
    device = static_cast<GfxDeviceD3D9*>(made);
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    if (width > 0)
    {
      int colorBytes, desktopBytes, depthBytes, samples;
      device->SetBackBufferHeight(height);
      EXPECT_TRUE(device->InitializeOrResetD3DDevice(reinterpret_cast<void*>(1), width, height, 60, false, 1, 0, colorBytes, desktopBytes, depthBytes, samples));
      device->InvalidateState();
    }
    return device;
  }
  // The back end made (sm3, width x height) on the reference device drawing through its
  // GL executor; the reason, empty when it draws, when the executor cannot start here.
  std::string MakeBackEndOnGLExecutor(int width, int height)
  {
    control->UseGLExecutor(true, nullptr);
    ConsoleCapture console;
    MakeBackEnd("sm3", width, height);
    console.Text();
    EXPECT_NE(device, nullptr);
    for (size_t i = 0; i < control->GetMessageCount(); ++i)
      if (std::string(control->GetMessage(i)).find("no GL executor") != std::string::npos)
        return control->GetMessage(i);
    return std::string();
  }
  // A frame begun on the made device, the back buffer cleared black, drawn as given: no
  // culling, no depth test, no lighting.
  void BeginPlainFrame()
  {
    device->BeginFrame();
    const float black[4] = {0, 0, 0, 1};
    device->Clear(1 | 2 | 4, black, 1.0f, 0);
    GetD3DDevice()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    GetD3DDevice()->SetRenderState(D3DRS_ZENABLE, 0);
    GetD3DDevice()->SetRenderState(D3DRS_LIGHTING, 0);
  }
  void DestroyDevice()
  {
    if (device == nullptr)
      return;
    SetGfxDevice(m_SavedDevice);
    SetRealGfxDevice(m_SavedReal);
    delete device;
    device = nullptr;
  }
  // The call log lines since the last clear.
  std::vector<std::string> Calls() const
  {
    std::vector<std::string> lines;
    for (size_t i = 0; i < control->GetCallLogSize(); ++i)
      lines.push_back(control->GetCallLogLine(i));
    return lines;
  }
  std::vector<std::string> TakeCalls()
  {
    std::vector<std::string> lines = Calls();
    control->ClearCallLog();
    return lines;
  }

  GfxDeviceD3D9* device = nullptr;

private:
  GraphicsCaps m_SavedCaps;
  GfxDevice* m_SavedDevice = nullptr;
  GfxDevice* m_SavedReal = nullptr;
};
