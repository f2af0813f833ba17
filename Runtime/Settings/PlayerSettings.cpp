#include "Runtime/Settings/PlayerSettings.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

IMPLEMENT_ENGINE_CLASS(PlayerSettings, &PlayerSettings::InitializeClass, nullptr)

namespace
{
  bool g_DeviceSupportsColorSpaceSetting = false;
  int g_ActiveColorSpace = -1;
}

PlayerSettings::PlayerSettings(MemoryLabel label, CreationKind kind)
  : GlobalGameManager(label, kind)
{
}

void PlayerSettings::InitializeClass()
{
  RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
  RegisterFieldRename("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

void PlayerSettings::CheckConsistency()
{
  m_RenderingPath = std::clamp(m_RenderingPath, 0, 2);
  m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
}

int PlayerSettings::GetActiveColorSpace() const
{
  return g_DeviceSupportsColorSpaceSetting ? m_ActiveColorSpace : 0;
}

bool PlayerSettings::IsAspectRatioSupported(int width, int height) const
{
  struct Known { float ratio; bool supported; };
  const Known known[] = {
    {4.0f / 3.0f, m_SupportedAspectRatios.ratio4x3},
    {5.0f / 4.0f, m_SupportedAspectRatios.ratio5x4},
    {16.0f / 10.0f, m_SupportedAspectRatios.ratio16x10},
    {16.0f / 9.0f, m_SupportedAspectRatios.ratio16x9},
  };
  bool matchedKnown = false;
  for (const Known& k : known)
  {
    if (width != 0 && height != 0 && std::fabs(float(width) / float(height) - k.ratio) < 0.05f)
    {
      if (k.supported)
        return true;
      matchedKnown = true;
    }
  }
  return matchedKnown ? false : m_SupportedAspectRatios.others;
}

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  if constexpr (TransferFunction::kIsPPtrVisitor)
    return;
  transfer.DeclareVersion(2);
  TRANSFER(AndroidProfiler);
  transfer.AlignTo4();
  TRANSFER(defaultScreenOrientation);
  TRANSFER(targetDevice);
  TRANSFER(targetPlatform);
  TRANSFER(targetResolution);
  TRANSFER(accelerometerFrequency);
  transfer.AlignTo4();
  TRANSFER(companyName);
  TRANSFER(productName);
  TRANSFER(productIdentifier);
  TRANSFER(defaultScreenWidth);
  TRANSFER(defaultScreenHeight);
  TRANSFER(defaultScreenWidthWeb);
  TRANSFER(defaultScreenHeightWeb);
  TRANSFER(m_RenderingPath);
  TRANSFER(m_ActiveColorSpace);
  TRANSFER(m_MTRendering);
  transfer.AlignTo4();
  TRANSFER(iosShowActivityIndicatorOnLoading);
  TRANSFER(androidShowActivityIndicatorOnLoading);
  TRANSFER(displayResolutionDialog);
  TRANSFER(allowedAutorotateToPortrait);
  TRANSFER(allowedAutorotateToPortraitUpsideDown);
  TRANSFER(allowedAutorotateToLandscapeRight);
  TRANSFER(allowedAutorotateToLandscapeLeft);
  TRANSFER(useOSAutorotation);
  TRANSFER(use32BitDisplayBuffer);
  TRANSFER(use24BitDepthBuffer);
  transfer.AlignTo4();
  TRANSFER(defaultIsFullScreen);
  TRANSFER(runInBackground);
  TRANSFER(captureSingleScreen);
  transfer.Transfer(overrideIPodMusic, "Override IPod Music");
  TRANSFER(usePlayerLog);
  TRANSFER(forceSingleInstance);
  TRANSFER(xboxSkinOnGPU);
  TRANSFER(xboxEnableAvatar);
  TRANSFER(xboxEnableKinect);
  TRANSFER(xboxEnableKinectAutoTracking);
  TRANSFER(xboxEnableSpeech);
  transfer.AlignTo4();
  TRANSFER(wiiHio2Usage);
  TRANSFER(wiiLoadingScreenRectPlacement);
  TRANSFER(wiiLoadingScreenBackground);
  TRANSFER(wiiLoadingScreenPeriod);
  TRANSFER(wiiLoadingScreenFileName);
  TRANSFER(wiiLoadingScreenRect);
  TRANSFER(m_SupportedAspectRatios);
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings* GetPlayerSettings()
{
  Object* manager = GetManagerBySlot(kPlayerSettingsManager);
  if (manager == nullptr || manager->GetClassID() != PlayerSettings::kClassID)
    return nullptr;
  return static_cast<PlayerSettings*>(manager);
}

void SetDeviceSupportsColorSpaceSetting(bool supported)
{
  g_DeviceSupportsColorSpaceSetting = supported;
}

bool GetDeviceSupportsColorSpaceSetting()
{
  return g_DeviceSupportsColorSpaceSetting;
}

int QueryUsePlayerLog()
{
  const PlayerSettings* settings = GetPlayerSettings();
  return settings == nullptr ? -1 : (settings->GetUsePlayerLog() ? 1 : 0);
}

void SetActiveColorSpace(int colorSpace)
{
  g_ActiveColorSpace = colorSpace;
}

int GetActiveColorSpace()
{
  return g_ActiveColorSpace;
}
