// The script side of WebCamTexture: made by script with its requested device, size
// and rate; play, pause, stop; the device list; the picture read back as colours.
#include <algorithm>
#include <climits>
#include <cstring>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/Binding/InternalCalls.h"
#include "Runtime/Mono/ManagedExceptions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptWrappers.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
  // Source place and line stamped on the errors about a webcam that is not running. Errors about a
  // bad rectangle or array length use kVideoPixelsSite instead.
  constexpr LogSite kWebCamSite = {"Runtime/ExportGenerated/StandalonePlayer/ZentuEngineWebCamTexture", 140};
  constexpr LogSite kVideoPixelsSite = {"Runtime/Graphics/VideoTexture", 52};
  const char* const kNotRunning = "Cannot get pixels when webcam is not running";

  // Turns a script object into its native texture. Both a wrapper with no native object and one of
  // an unrelated class raise the null reference exception. Callers use the result with no check of
  // their own, so the raise must not return here.
  WebCamTexture* WebCamOrRaise(MonoObject* self)
  {
    Object* object = GetNativeObjectOfWrapper(self);
    // The class test is what makes the static_cast below valid; classes derived from WebCamTexture
    // pass too.
    if (object == nullptr || !ClassDerivesFrom(object->GetClassID(), WebCamTexture::kClassID))
      RaiseNullReferenceException();
    return static_cast<WebCamTexture*>(object);
  }

  // A null script string becomes an empty name, which GetDeviceNameCall later treats as no device
  // chosen.
  std::string NameOf(MonoString* name) { return name != nullptr ? std::string(MonoStringToEngineString(name).c_str()) : std::string(); }

  // Builds the native half of a texture that script has just constructed. Unlike the other calls
  // it cannot go through WebCamOrRaise, because self has no native object until BindScriptWrapper
  // has run.
  void CreateCall(MonoObject* self, MonoString* device, int requestedWidth, int requestedHeight, int requestedFPS)
  {
    std::string name = NameOf(device);
    WebCamTexture* texture = static_cast<WebCamTexture*>(CreateObjectOfClass(WebCamTexture::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    BindScriptWrapper(self, texture);
    texture->Awake(kAwakeInstantiateOrCreate);
    // The requested values go in after Reset and Awake, so neither of those can overwrite them,
    // and they are all in place before the device is set.
    texture->SetRequestedWidth(requestedWidth);
    texture->SetRequestedHeight(requestedHeight);
    // Script passes a whole rate here, while the requestedFPS property below reads and writes a
    // float.
    texture->SetRequestedFPS(float(requestedFPS));
    texture->SetDevice(name);
  }

  void PlayCall(MonoObject* self) { WebCamOrRaise(self)->Play(); }
  void PauseCall(MonoObject* self) { WebCamOrRaise(self)->Pause(); }
  void StopCall(MonoObject* self) { WebCamOrRaise(self)->Stop(); }
  bool GetIsPlayingCall(MonoObject* self) { return WebCamOrRaise(self)->IsPlaying(); }

  // Gives the chosen device, or the first one listed when none is chosen. That fallback is only
  // reported, not stored: the texture's own device stays empty, so a later call can answer
  // differently if the list has changed.
  MonoString* GetDeviceNameCall(MonoObject* self)
  {
    WebCamTexture* texture = WebCamOrRaise(self);
    if (!texture->GetDevice().empty())
      return CreateMonoString(texture->GetDevice().c_str());
    std::vector<WebCamDeviceName> names;
    WebCamTexture::GetDeviceNames(names, false);
    // With no device at all, script gets this text in place of a name, not null.
    return CreateMonoString(names.empty() ? "no camera available." : names.front().name.c_str());
  }
  // Setting null stores an empty name, after which the getter goes back to reporting the first
  // device.
  void SetDeviceNameCall(MonoObject* self, MonoString* name)
  {
    WebCamTexture* texture = WebCamOrRaise(self);
    texture->SetDevice(NameOf(name));
  }
  // The requested rate and size pass straight through in both directions; no range is checked at
  // this level.
  float GetRequestedFPSCall(MonoObject* self) { return WebCamOrRaise(self)->GetRequestedFPS(); }
  void SetRequestedFPSCall(MonoObject* self, float fps) { WebCamOrRaise(self)->SetRequestedFPS(fps); }
  int GetRequestedWidthCall(MonoObject* self) { return WebCamOrRaise(self)->GetRequestedWidth(); }
  void SetRequestedWidthCall(MonoObject* self, int width) { WebCamOrRaise(self)->SetRequestedWidth(width); }
  int GetRequestedHeightCall(MonoObject* self) { return WebCamOrRaise(self)->GetRequestedHeight(); }
  void SetRequestedHeightCall(MonoObject* self, int height) { WebCamOrRaise(self)->SetRequestedHeight(height); }

  // Laid out as the managed WebCamDevice: the name, then the flags (bit 0 front-facing).
  struct WebCamDeviceRecord
  {
    MonoString* name;
    // Only bit 0 is ever written here. Size and order of both fields must match the managed
    // struct, since GetDevicesCall writes records straight into the array's memory.
    int flags;
  };

  // Builds a managed array with one record per device. No devices gives an array of length 0; null
  // comes back only when the managed class cannot be found.
  MonoArray* GetDevicesCall()
  {
    std::vector<WebCamDeviceName> names;
    WebCamTexture::GetDeviceNames(names, true);
    MonoManager* manager = GetMonoManagerPtr();
    MonoImage* image = manager != nullptr ? manager->GetEngineImage() : nullptr;
    // Each lookup depends on the one before it, so a missing manager or image ends in a null class
    // and a single exit below.
    MonoClass* klass = image != nullptr ? gMono.mono_class_from_name(image, "ZentuEngine", "WebCamDevice") : nullptr;
    if (klass == nullptr)
      return nullptr;
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), klass, names.size());
    // The elements are structs stored in line, so this points at the records themselves and not at
    // references to them.
    WebCamDeviceRecord* records = GetMonoArrayElements<WebCamDeviceRecord>(array);
    for (std::size_t i = 0; i < names.size(); ++i)
    {
      records[i].name = CreateMonoString(names[i].name.c_str());
      records[i].flags = names[i].isFrontFacing ? 1 : 0;
    }
    return array;
  }

  // The frame buffer holds ARGB32 bytes (A, R, G, B), bottom row first.
  ColorRGBAf PixelAt(const WebCamTexture& texture, int x, int y)
  {
    // Rows are spaced by the buffer's width, which need not equal the picture's width. With a
    // buffer 1024 wide, the point (5, 2) is element 2 * 1024 + 5 = 2053. The casts to size_t keep
    // the product out of int arithmetic. No bounds are checked, so callers must clamp or test x
    // and y first.
    const UInt8* pixel = reinterpret_cast<const UInt8*>(texture.GetFrameBuffer() + std::size_t(y) * std::size_t(texture.GetBufferWidth()) + std::size_t(x));
    // Alpha comes first in memory but last in the colour. Dividing by 255 maps byte 255 to 1.0 and
    // byte 51 to 0.2.
    return ColorRGBAf(pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f, pixel[0] / 255.0f);
  }

  // Must hold before any pixel is read: PixelAt needs the buffer, and the size test means a last
  // column and row exist.
  bool Running(const WebCamTexture& texture)
  {
    return texture.IsCapturing() && texture.GetFrameBuffer() != nullptr && texture.GetDataWidth() > 0 && texture.GetDataHeight() > 0;
  }

  // A point outside the frame reads the nearest edge pixel.
  void GetPixelCall(MonoObject* self, int x, int y, ColorRGBAf* value)
  {
    WebCamTexture* texture = WebCamOrRaise(self);
    // Past this test both sizes are at least 1, so the clamps below have a valid range. In a frame
    // 640 wide, x = 700 reads column 639 and x = -3 reads column 0.
    if (!Running(*texture))
    {
      ENGINE_LOG_AT(kWebCamSite, kNotRunning, kLogModeError, texture->GetInstanceID());
      *value = ColorRGBAf(0, 0, 0, 0);
      return;
    }
    *value = PixelAt(*texture, std::clamp(x, 0, texture->GetDataWidth() - 1), std::clamp(y, 0, texture->GetDataHeight() - 1));
  }

  // Copies a rectangle of the frame into a new array. Unlike GetPixelCall it does not clamp: a
  // rectangle that is partly outside gives no pixels at all. The size is judged before self is
  // resolved, so a bad size returns null even for a dead wrapper.
  MonoArray* GetPixelsCall(MonoObject* self, int x, int y, int blockWidth, int blockHeight)
  {
    // A negative or overflowing size has no array to give.
    if (blockWidth < 0 || blockHeight < 0 || (long long)blockWidth * blockHeight > INT_MAX)
      return nullptr;
    MonoClass* colorClass = GetCommonScriptingClasses().color;
    if (colorClass == nullptr)
      return nullptr;
    // Mono hands out zeroed arrays, so the early returns below give transparent black colours of
    // the requested length. The size test above keeps this product within int range.
    MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), colorClass, std::size_t(blockWidth) * std::size_t(blockHeight));
    WebCamTexture* texture = WebCamOrRaise(self);
    // An empty block is answered without an error, even when the webcam is not running.
    if (blockWidth == 0 || blockHeight == 0)
      return array;
    if (!Running(*texture))
    {
      ENGINE_LOG_AT(kWebCamSite, kNotRunning, kLogModeError, texture->GetInstanceID());
      return array;
    }
    // The sums are made in 64 bits so that an x near INT_MAX cannot wrap and pass. In a frame 640
    // wide, x = 600 with a block 64 wide reaches 664 and is refused.
    if (x < 0 || y < 0 || (long long)x + blockWidth > texture->GetDataWidth() || (long long)y + blockHeight > texture->GetDataHeight())
    {
      ENGINE_LOG_AT(kVideoPixelsSite, "Trying to read pixel out of bounds", kLogModeError, texture->GetInstanceID());
      return array;
    }
    // Filled row by row from the block's bottom row, so the pixel at (column, row) of the block
    // lands at row * blockWidth + column.
    ColorRGBAf* out = GetMonoArrayElements<ColorRGBAf>(array);
    for (int row = 0; row < blockHeight; ++row)
      for (int column = 0; column < blockWidth; ++column)
        *out++ = PixelAt(*texture, x + column, y + row);
    return array;
  }

  // Copies the whole frame as byte colours. An array given by the caller is filled and handed
  // back, which spares an allocation per frame; null asks for a new one.
  MonoArray* GetPixels32Call(MonoObject* self, MonoArray* colors)
  {
    WebCamTexture* texture = WebCamOrRaise(self);
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // A negative size counts as 0, and the product is made in 64 bits.
    const long long count = (long long)std::max(width, 0) * std::max(height, 0);
    // The length must match exactly, not merely be large enough. This is tested before Running, so
    // a wrong length is reported even while the webcam is stopped.
    if (colors != nullptr && GetMonoArrayLength(colors) != count)
    {
      ENGINE_LOG_AT(kVideoPixelsSite, FormatToString("Input color array length needs to match width * height, but %d != %d * %d", GetMonoArrayLength(colors), width, height), kLogModeError, texture->GetInstanceID());
      return nullptr;
    }
    if (colors == nullptr)
    {
      MonoClass* color32Class = GetCommonScriptingClasses().color32;
      if (color32Class == nullptr)
        return nullptr;
      colors = gMono.mono_array_new(gMono.mono_domain_get(), color32Class, std::size_t(count));
    }
    // When nothing is running no error is logged: a caller's array keeps its old contents, and a
    // new one is all zeros.
    if (!Running(*texture))
      return colors;
    ColorRGBA32* out = GetMonoArrayElements<ColorRGBA32>(colors);
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column)
      {
        // Same addressing and byte order as PixelAt, but the bytes are kept as they are, without
        // going through floats.
        const UInt8* pixel = reinterpret_cast<const UInt8*>(texture->GetFrameBuffer() + std::size_t(row) * std::size_t(texture->GetBufferWidth()) + std::size_t(column));
        *out++ = ColorRGBA32(pixel[1], pixel[2], pixel[3], pixel[0]);
      }
    return colors;
  }

  bool GetDidUpdateThisFrameCall(MonoObject* self) { return WebCamOrRaise(self)->DidUpdateThisFrame(); }
}

// Each string must match the managed method's full name, and the handler's parameters must match
// its signature, because Mono finds the function by name and calls it with the managed arguments.
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::Internal_CreateWebCamTexture", &CreateCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::INTERNAL_CALL_Play", &PlayCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::INTERNAL_CALL_Pause", &PauseCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::INTERNAL_CALL_Stop", &StopCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::get_isPlaying", &GetIsPlayingCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::get_deviceName", &GetDeviceNameCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::set_deviceName", &SetDeviceNameCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::get_requestedFPS", &GetRequestedFPSCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::set_requestedFPS", &SetRequestedFPSCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::get_requestedWidth", &GetRequestedWidthCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::set_requestedWidth", &SetRequestedWidthCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::get_requestedHeight", &GetRequestedHeightCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::set_requestedHeight", &SetRequestedHeightCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::get_devices", &GetDevicesCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::INTERNAL_CALL_GetPixel", &GetPixelCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::GetPixels", &GetPixelsCall);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::GetPixels32", &GetPixels32Call);
REGISTER_INTERNAL_CALL("ZentuEngine.WebCamTexture::get_didUpdateThisFrame", &GetDidUpdateThisFrameCall);
