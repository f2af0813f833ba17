#pragma once
// The product's settings (manager slot 0): names, default screen, run in
// background, log file, rendering path, colour space, threaded rendering and
// supported aspect ratios. The first manager the player loads: the window and
// the graphics device read it. Settings of other targets are read and kept.

#include "Runtime/BaseClasses/GlobalGameManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/EngineString.h"

// Which screen aspect ratios the display mode list offers.
struct AspectRatios
{
  bool others = true;
  bool ratio4x3 = true;
  bool ratio5x4 = true;
  bool ratio16x10 = true;
  bool ratio16x9 = true;

  static const char* GetTypeString() { return "AspectRatios"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(ratio4x3, "4:3");
    transfer.Transfer(ratio5x4, "5:4");
    transfer.Transfer(ratio16x10, "16:10");
    transfer.Transfer(ratio16x9, "16:9");
    transfer.Transfer(others, "Others");
    transfer.AlignTo4();
  }
};

class PlayerSettings : public GlobalGameManager
{
  DECLARE_ENGINE_CLASS(PlayerSettings, GlobalGameManager, 129)
  DECLARE_OBJECT_SERIALIZE()
public:
  PlayerSettings(MemoryLabel label, CreationKind kind);

  static void InitializeClass();
  void CheckConsistency() override;

  const EngineString& GetCompanyName() const { return companyName; }
  const EngineString& GetProductName() const { return productName; }
  int GetDefaultScreenWidth() const { return defaultScreenWidth; }
  int GetDefaultScreenHeight() const { return defaultScreenHeight; }
  int GetDefaultScreenWidthWeb() const { return defaultScreenWidthWeb; }
  int GetDefaultScreenHeightWeb() const { return defaultScreenHeightWeb; }
  bool GetDefaultIsFullScreen() const { return defaultIsFullScreen; }
  int GetDisplayResolutionDialog() const { return displayResolutionDialog; }
  bool GetRunInBackground() const { return runInBackground; }
  void SetRunInBackground(bool run) { runInBackground = run; }
  bool GetUsePlayerLog() const { return usePlayerLog; }
  int GetRenderingPath() const { return m_RenderingPath; }
  int GetDesiredColorSpace() const { return m_ActiveColorSpace; }
  // The stored colour space when the device can do it, else 0 (gamma).
  int GetActiveColorSpace() const;
  bool GetMTRendering() const { return m_MTRendering; }
  bool IsAspectRatioSupported(int width, int height) const;
  AspectRatios& GetSupportedAspectRatios() { return m_SupportedAspectRatios; }
  // Not stored; never set in this player.
  const EngineString& GetAbsoluteURL() const { return absoluteURL; }
  const EngineString& GetSrcValue() const { return srcValue; }

  // Stored fields, in stored order.
  bool AndroidProfiler = false;
  int defaultScreenOrientation = 0;
  int targetDevice = 2;
  int targetPlatform = 1;
  int targetResolution = 0;
  int accelerometerFrequency = 60;
  EngineString companyName;
  EngineString productName;
  EngineString productIdentifier;
  int defaultScreenWidth = 1024;
  int defaultScreenHeight = 768;
  int defaultScreenWidthWeb = 960;
  int defaultScreenHeightWeb = 600;
  int m_RenderingPath = 1;
  int m_ActiveColorSpace = 0;
  bool m_MTRendering = true;
  int iosShowActivityIndicatorOnLoading = -1;
  int androidShowActivityIndicatorOnLoading = -1;
  int displayResolutionDialog = 1;
  bool allowedAutorotateToPortrait = true;
  bool allowedAutorotateToPortraitUpsideDown = true;
  bool allowedAutorotateToLandscapeRight = true;
  bool allowedAutorotateToLandscapeLeft = true;
  bool useOSAutorotation = true;
  bool use32BitDisplayBuffer = false;
  bool use24BitDepthBuffer = false;
  bool defaultIsFullScreen = false;
  bool runInBackground = false;
  bool captureSingleScreen = false;
  bool overrideIPodMusic = false;
  bool usePlayerLog = true;
  bool forceSingleInstance = false;
  bool xboxSkinOnGPU = true;
  bool xboxEnableAvatar = false;
  bool xboxEnableKinect = false;
  bool xboxEnableKinectAutoTracking = false;
  bool xboxEnableSpeech = false;
  int wiiHio2Usage = -1;
  int wiiLoadingScreenRectPlacement = 0;
  ColorRGBAf wiiLoadingScreenBackground = ColorRGBAf(1, 1, 1, 1);
  int wiiLoadingScreenPeriod = 1000;
  EngineString wiiLoadingScreenFileName;
  Rectf wiiLoadingScreenRect = Rectf(0, 0, 0, 0);
  AspectRatios m_SupportedAspectRatios;

private:
  EngineString absoluteURL;
  EngineString srcValue;
};

// The manager of slot 0, or null before it is loaded.
PlayerSettings* GetPlayerSettings();

// Whether the graphics device can render in the stored colour space; the
// device layer reports it when the device is made.
void SetDeviceSupportsColorSpaceSetting(bool supported);
bool GetDeviceSupportsColorSpaceSetting();
// The colour space the running device renders in: set when the device is made,
// from the player settings (-1 before any device).
void SetActiveColorSpace(int colorSpace);
int GetActiveColorSpace();

// The log's view of usePlayerLog: -1 while there are no player settings.
int QueryUsePlayerLog();
