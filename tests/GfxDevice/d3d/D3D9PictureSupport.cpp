/*
 * Names the GL implementation in use and compares Direct3D 9 pictures with the references kept for
 * it. A probe on a hidden drawable yields a key of renderer and Mesa version, and that key picks
 * the reference folder for the comparison. A step that fails leaves "unknown" in the key instead
 * of failing the test.
 */
#include "GfxDevice/d3d/D3D9PictureSupport.h"
#include <cstring>
#include "GfxDevice/opengl/GLTestSupport.h"

namespace
{
std::string ProbeKey()
{
  std::string reason;
  std::unique_ptr<GLContextSystem> system = MakeTestGLContextSystem(reason);
  if (system == nullptr)
    return "unknown-unknown";
  std::string key = "unknown-unknown";
  GLDrawable* drawable = system->CreateHiddenDrawable(16, 16);
  if (drawable == nullptr)
    return key;
  system->SetPixelFormat(*drawable, system->ChooseDefaultPixelFormat(*drawable, false));
  GLNativeContext context = system->CreateContext(*drawable, nullptr);
  if (context != nullptr && system->MakeCurrent(drawable, context))
  {
    typedef const unsigned char* (*GetString)(unsigned int);
    auto getString = reinterpret_cast<GetString>(system->GetProcAddress("glGetString"));
    const char* renderer = getString != nullptr ? reinterpret_cast<const char*>(getString(0x1F01)) : nullptr;
    const char* version = getString != nullptr ? reinterpret_cast<const char*>(getString(0x1F02)) : nullptr;
    std::string name = "unknown", mesa = "unknown";
    if (renderer != nullptr && std::strstr(renderer, "llvmpipe") != nullptr)
      name = "llvmpipe";
    else if (renderer != nullptr && std::strstr(renderer, "softpipe") != nullptr)
      name = "softpipe";
    if (version != nullptr)
      if (const char* at = std::strstr(version, "Mesa "))
      {
        // Skips the five characters of "Mesa " and copies up to a space, a hyphen or the end:
        // "Mesa 22.3.6-1" gives "22.3.6".
        mesa.clear();
        for (at += 5; *at != '\0' && *at != ' ' && *at != '-'; ++at)
          mesa += *at;
      }
    key = name + "-" + mesa;
    // The context is made non-current before it is deleted, and the drawable goes last.
    system->MakeCurrent(nullptr, nullptr);
  }
  if (context != nullptr)
    system->DeleteContext(context);
  system->ReleaseDrawable(drawable);
  return key;
}
}

std::string D3D9GLReferenceKey()
{
  // A static local, so the probe runs once per process.
  static const std::string key = ProbeKey();
  return key;
}

void ExpectD3D9PictureMatches(const std::string& name, const std::vector<uint8_t>& argb, int width, int height, int tolerance)
{
  std::vector<uint8_t> rgba(argb.size());
  for (size_t i = 0; i + 3 < argb.size(); i += 4)
  {
    // Moves alpha from first to last: bytes 10 20 30 40 become 20 30 40 10.
    rgba[i] = argb[i + 1];
    rgba[i + 1] = argb[i + 2];
    rgba[i + 2] = argb[i + 3];
    rgba[i + 3] = argb[i];
  }
  ExpectMatchesReferenceIn("GfxDevice/d3d/references", D3D9GLReferenceKey(), name, rgba, width, height, tolerance);
}
