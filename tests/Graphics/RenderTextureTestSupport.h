/*
 * Lets render texture tests run without a GPU: a request for a surface ends in a record and a fake
 * handle, which the tests compare afterwards. Switches on the device bring about refusals on
 * demand. The fixture makes this device current and then opens up the capability record, so a test
 * may narrow any capability for itself and leave the restoring to the fixture.
 */
#pragma once
// A null device that makes render surfaces (fake handles) and records what is
// done with them, and a scope that restores the capability record.

#include "TextureTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"

class SurfaceRecordingDevice : public TextureRecordingDevice
{
public:
  struct Made { bool color; TextureID texture; int width, height, format; uint32_t flags; };
  // Requests in the order they came, colour and depth mixed, including those answered with null.
  std::vector<Made> made;
  int destroyed = 0;
  int grabs = 0;
  bool makeSurfaces = true;
  bool refuseEverySize = false;
  RenderSurfaceHandle activeColor = nullptr, activeDepth = nullptr;
  int targetChanges = 0;

  RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int format, uint32_t flags) override
  {
    return Make(true, texture, width, height, format, flags);
  }
  RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int format, uint32_t flags) override
  {
    return Make(false, texture, width, height, format, flags);
  }
  void DestroyRenderSurface(RenderSurfaceHandle& surface) override
  {
    if (surface != nullptr)
      ++destroyed;
    // Clears the caller's handle through the reference, so a second destroy of it is not counted.
    surface = nullptr;
  }
  bool SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int) override
  {
    // Only the first colour target is remembered, and with a count of zero the array is not read.
    activeColor = count > 0 ? colors[0] : nullptr;
    activeDepth = depth;
    ++targetChanges;
    return true;
  }
  RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return activeColor; }
  RenderSurfaceHandle GetActiveRenderDepthSurface() override { return activeDepth; }
  bool IsTextureSizeSupported(int width, int height) override { return !refuseEverySize && GfxDevice::IsTextureSizeSupported(width, height); }
  void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override { ++grabs; }

private:
  RenderSurfaceHandle Make(bool color, TextureID texture, int width, int height, int format, uint32_t flags)
  {
    made.push_back({color, texture, width, height, format, flags});
    if (!makeSurfaces)
      return nullptr;
    // A handle is the address of a slot and serves only to be compared. Slots are dealt round, so
    // the latest 64 handles differ and the 65th equals the first.
    return reinterpret_cast<RenderSurfaceHandle>(&m_Slots[(m_Next++) % 64]);
  }
  int m_Slots[64] = {};
  int m_Next = 0;
};

// The capability record as a test found it, put back at the end; render
// textures usable on a 256 device with every format.
struct ScopedRenderCaps
{
  // Initialised before the constructor body runs, so the copy holds the record as it was before
  // the changes.
  GraphicsCaps saved = gGraphicsCaps;
  ScopedRenderCaps()
  {
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.maxRenderTextureSize = 256;
    gGraphicsCaps.npotSupport = 2;
    for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
      supported = true;
  }
  ~ScopedRenderCaps() { gGraphicsCaps = saved; }
};

class RenderTextureTest : public TextureTest
{
protected:
  void TearDown() override
  {
    RenderTexture::SetActive(nullptr);
    TextureTest::TearDown();
  }
  RenderTexture* MakeRT(int width, int height, bool awake = true)
  {
    RenderTexture* rt = Make<RenderTexture>();
    rt->SetWidth(width);
    rt->SetHeight(height);
    // Pass false when more of the description must be set before waking, or when waking would mend
    // the very thing under test.
    if (awake)
      rt->Awake(kAwakeInstantiateOrCreate);
    return rt;
  }
  SurfaceRecordingDevice& surfaces() { return m_Surfaces.device(); }

  ScopedCurrentDevice<SurfaceRecordingDevice> m_Surfaces;   // fills the null device's caps first
  // Declared after the device scope and so destroyed before it: the record is put back first, then
  // the device.
  ScopedRenderCaps m_Caps;
};
