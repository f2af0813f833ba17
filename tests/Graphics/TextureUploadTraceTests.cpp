/*
 * Runs one texture scenario twice, first straight on a tracing device and then through the client
 * that passes calls to a device worker, and expects the same calls and the same texels. The
 * scenario makes itself the user of whichever device it is given by swapping the current device
 * pointer. The worker runs behind the caller, so the threaded half waits on a fence before its
 * trace is cleared or read.
 */
#include <gtest/gtest.h>
#include <memory>
#include "TextureTestSupport.h"
#include "GfxDevice/threaded/TraceGfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

namespace
{
// The trace device, keeping the texels it is handed as well.
class TexelTraceDevice : public TraceGfxDevice
{
public:
  std::vector<std::vector<uint8_t> > texels;
  void UploadTexture2D(TextureID texture, int dimension, const uint8_t* data, int dataSize, int width, int height, int format, int mipCount,
                       uint8_t uploadFlags, int skipMipLevels, int usageMode, int colorSpace) override
  {
    // Copied at once, because the pointer is only relied on during the call. The base class then
    // records the call itself.
    texels.emplace_back(data, data + dataSize);
    TraceGfxDevice::UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode,
                                    colorSpace);
  }
  void UploadTexture3D(TextureID texture, const uint8_t* data, int dataSize, int width, int height, int depth, int format, int mipCount,
                       uint8_t uploadFlags) override
  {
    texels.emplace_back(data, data + dataSize);
    TraceGfxDevice::UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
  }
};

struct ClientDeleter
{
  void operator()(GfxDeviceClient* client) const { delete client; }
};

// A non-power-of-two texture and a volume texture made, uploaded, changed and destroyed on device.
void UseTextures(GfxDevice& device)
{
  // The current device is global, so it is remembered here and restored only after both textures
  // are deleted. Their delete calls therefore belong to the trace.
  GfxDevice* previous = GetGfxDevicePointer();
  SetGfxDevice(&device);
  Texture2D* flat = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  flat->Reset();
  // Neither side is a power of two, which makes the texture upload two versions, each with its own
  // id.
  flat->InitTexture(20, 12, kTexFormatRGBA32, kTexInitMipMap, 1);
  FillBytes(*flat, 17);
  flat->UploadTexture(false);
  flat->SetWrapMode(kTexWrapClamp);
  Texture3D* volume = static_cast<Texture3D*>(CreateObjectOfClass(Texture3D::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
  volume->Reset();
  volume->InitTexture(4, 4, kTexFormatAlpha8, 0, 2);
  FillBytes(*volume, 3);
  volume->UploadTexture(false);
  DeleteObject(volume);
  DeleteObject(flat);
  SetGfxDevice(previous);
}
}

TEST(TextureUploads, GiveTheSameCallsAndTexelsDirectlyAndThroughTheDeviceWorker)
{
  EnsureEngineClassesRegistered();
  // Restored after both runs, so that a device set up here cannot change the capabilities other
  // tests see.
  GraphicsCaps saved = gGraphicsCaps;
  TexelTraceDevice direct;
  UseTextures(direct);

  auto* real = new TexelTraceDevice();
  std::unique_ptr<GfxDeviceClient, ClientDeleter> client(CreateGfxDeviceClientWith(real, true));
  ASSERT_NE(client, nullptr);
  // Lets the worker finish what it does at startup, so that the clear below leaves an empty trace.
  client->WaitOnCPUFence(client->InsertCPUFence());
  real->Clear();
  UseTextures(*client);
  // Without this wait the trace could be read while the worker is still adding to it.
  client->WaitOnCPUFence(client->InsertCPUFence());
  gGraphicsCaps = saved;

  // The flat texture accounts for two uploads, each followed by its parameters. The wrap change
  // then sends parameters for both ids, and two textures end in three deletes.
  const std::vector<std::string> expected = {"UploadTexture2D", "SetTextureParams", "UploadTexture2D", "SetTextureParams", "SetTextureParams",
                                             "SetTextureParams", "UploadTexture3D", "SetTextureParams", "DeleteTexture", "DeleteTexture", "DeleteTexture"};
  EXPECT_EQ(direct.Names(), expected);
  EXPECT_EQ(real->Names(), expected);
  ASSERT_EQ(direct.texels.size(), 3u);
  EXPECT_EQ(real->texels, direct.texels);
  // The scaled version comes first: 20 x 12 grows to 32 x 16, and its full mip chain holds 683
  // texels of 4 bytes.
  EXPECT_EQ(direct.texels[0].size(), size_t(CalculateImageMipMapSize(32, 16, kTexFormatRGBA32)));
  // The volume is 4 x 4 x 2 at one byte a texel, without mips.
  EXPECT_EQ(direct.texels[2].size(), 32u);
}
