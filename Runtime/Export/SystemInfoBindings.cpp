// Facts about the machine and its graphics device (ZentuEngine.SystemInfo). The
// machine's side comes from the player shell's system information, the device's
// from the capability record its back end filled.
#include "PlatformDependent/Win/SystemInfo.h"
#include "Runtime/GfxDevice/GpuPixelFillrate.h"
#include "Runtime/Camera/RenderLoops/ShadowMap.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/MonoUtility.h"

namespace
{
  // The device renders into textures and the global switch (RenderTexture.enabled) is on.
  bool RenderTexturesUsable() { return RenderTexture::IsEnabled(); }

  // The string getters convert their text on every call and cache nothing here, so a script that
  // needs a value often does better to keep it.
  MonoString* SystemInfoOperatingSystem() { return CreateMonoStringFromEngineString(GetOperatingSystemText()); }
  MonoString* SystemInfoProcessorType() { return CreateMonoStringFromEngineString(GetProcessorName()); }
  int SystemInfoProcessorCount() { return GetProcessorCount(); }
  int SystemInfoSystemMemorySize() { return GetSystemMemorySizeMB(); }
  // In megabytes, like the system memory size; the cast brings the record's value to the script's
  // int.
  int SystemInfoGraphicsMemorySize() { return int(gGraphicsCaps.videoMemoryMB); }
  // Read from the global capability record at the time of the call, as are the other device
  // getters, so the answer is whatever the back end has stored by then.
  MonoString* SystemInfoGraphicsDeviceName() { return CreateMonoStringFromEngineString(gGraphicsCaps.rendererString); }
  MonoString* SystemInfoGraphicsDeviceVendor() { return CreateMonoStringFromEngineString(gGraphicsCaps.vendorString); }
  int SystemInfoGraphicsDeviceID() { return gGraphicsCaps.rendererID; }
  int SystemInfoGraphicsDeviceVendorID() { return gGraphicsCaps.vendorID; }
  MonoString* SystemInfoGraphicsDeviceVersion() { return CreateMonoStringFromEngineString(gGraphicsCaps.fixedVersionString); }
  int SystemInfoGraphicsShaderLevel() { return gGraphicsCaps.shaderLevel; }
  // Not a measurement: the rate is looked up from the same vendor and device IDs that the two ID
  // getters report.
  int SystemInfoGraphicsPixelFillrate() { return LookupGpuPixelFillrate(gGraphicsCaps.vendorID, gGraphicsCaps.rendererID); }
  bool SystemInfoSupportsVertexPrograms() { return gGraphicsCaps.hasVertexPrograms; }

  // Shares its test with the format, shadow, image effect and target count queries, so all of them
  // answer no, or 0, once render textures are switched off.
  bool SystemInfoSupportsRenderTextures() { return RenderTexturesUsable(); }

  // The format arrives as a bare int from the script, so both bounds are tested before it indexes
  // the flag table. The order of the && terms matters: -1 or a value equal to
  // kRenderTextureFormatFlags gives false without touching the table.
  bool SystemInfoSupportsRenderTextureFormat(int format)
  {
    return RenderTexturesUsable() && format >= 0 && format < GraphicsCaps::kRenderTextureFormatFlags &&
           gGraphicsCaps.supportsRenderTextureFormat[format];
  }

  // All three conditions must hold. A device that can draw shadows still reports false while
  // render textures are off or the format asked for here is unsupported.
  bool SystemInfoSupportsShadows()
  {
    // Whether the device draws shadows at all; native comparison maps are not needed.
    return RenderTexturesUsable() && DeviceSupportsShadows() && SystemInfoSupportsRenderTextureFormat(1);
  }

  // Any npotSupport level above 0 is enough; 0 gives false even where render textures work.
  bool SystemInfoSupportsImageEffects()
  {
    // Image effects need screen-sized (so non-power-of-two) render textures.
    return RenderTexturesUsable() && gGraphicsCaps.npotSupport > 0;
  }

  // Reports 0 rather than the device's maximum when render textures are unusable: with maxMRTs at
  // 4 a script sees 4, and 0 after the switch is turned off.
  int SystemInfoSupportedRenderTargetCount()
  {
    return RenderTexturesUsable() ? gGraphicsCaps.maxMRTs : 0;
  }

  // This and the next two come from the machine's side, so they do not depend on the graphics
  // record.
  MonoString* SystemInfoDeviceUniqueIdentifier() { return CreateMonoStringFromEngineString(GetDeviceUniqueIdentifier()); }
  MonoString* SystemInfoDeviceName() { return CreateMonoStringFromEngineString(GetDeviceName()); }
  MonoString* SystemInfoDeviceModel() { return CreateMonoStringFromEngineString(GetDeviceModel()); }

  // A desktop has no accelerometer, gyroscope, location service or vibration.
  bool SystemInfoNoSensor() { return false; }
  // A fixed answer; nothing about the machine is consulted.
  int SystemInfoDeviceType() { return 3; }
}

// Most names here are property getters, hence the get_ prefix; the string must equal the script
// method's name exactly.
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_operatingSystem", &SystemInfoOperatingSystem);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_processorType", &SystemInfoProcessorType);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_processorCount", &SystemInfoProcessorCount);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_systemMemorySize", &SystemInfoSystemMemorySize);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_graphicsMemorySize", &SystemInfoGraphicsMemorySize);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_graphicsDeviceName", &SystemInfoGraphicsDeviceName);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_graphicsDeviceVendor", &SystemInfoGraphicsDeviceVendor);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_graphicsDeviceID", &SystemInfoGraphicsDeviceID);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_graphicsDeviceVendorID", &SystemInfoGraphicsDeviceVendorID);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_graphicsDeviceVersion", &SystemInfoGraphicsDeviceVersion);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_graphicsShaderLevel", &SystemInfoGraphicsShaderLevel);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_graphicsPixelFillrate", &SystemInfoGraphicsPixelFillrate);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportsShadows", &SystemInfoSupportsShadows);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportsRenderTextures", &SystemInfoSupportsRenderTextures);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportsImageEffects", &SystemInfoSupportsImageEffects);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportedRenderTargetCount", &SystemInfoSupportedRenderTargetCount);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportsVertexPrograms", &SystemInfoSupportsVertexPrograms);
// A plain method name without get_, because the query takes the format as an argument.
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::SupportsRenderTextureFormat", &SystemInfoSupportsRenderTextureFormat);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_deviceUniqueIdentifier", &SystemInfoDeviceUniqueIdentifier);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_deviceName", &SystemInfoDeviceName);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_deviceModel", &SystemInfoDeviceModel);
// Four properties share one function. Giving one of them a real answer takes a function of its
// own, or the other three change with it.
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportsAccelerometer", &SystemInfoNoSensor);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportsGyroscope", &SystemInfoNoSensor);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportsLocationService", &SystemInfoNoSensor);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_supportsVibration", &SystemInfoNoSensor);
REGISTER_INTERNAL_CALL("ZentuEngine.SystemInfo::get_deviceType", &SystemInfoDeviceType);
