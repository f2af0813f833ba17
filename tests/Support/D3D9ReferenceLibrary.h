#pragma once
// The reference Direct3D 9 library the build puts beside the test binary: its two
// exports, and a fixture that puts its profile, loss schedule and logs back.

#include <string>
#include <gtest/gtest.h>
#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Platform/Direct3D9/D3D9Reference.h"

// The library's path ("<test binary folder>/d3d9/libd3d9.so").
std::string GetD3D9ReferenceLibraryPath();
// Null when the library is missing (the test then fails with the reason).
PFN_Direct3DCreate9 GetD3D9ReferenceCreate();
D3D9ReferenceControl* GetD3D9ReferenceControl();

class D3D9ReferenceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    control = GetD3D9ReferenceControl();
    create = GetD3D9ReferenceCreate();
    ASSERT_NE(control, nullptr) << "no reference library at " << GetD3D9ReferenceLibraryPath();
    ASSERT_NE(create, nullptr);
    control->Restore();
    liveAtStart = control->GetLiveObjectCount();
  }
  void TearDown() override
  {
    if (control == nullptr)
      return;
    EXPECT_EQ(control->GetLiveObjectCount(), liveAtStart) << "objects of the reference device left alive";
    control->Restore();
  }

  // A windowed device of the given size on the current profile.
  IDirect3DDevice9* MakeDevice(IDirect3D9* d3d, uint32_t width = 64, uint32_t height = 32, uint32_t flags = D3DCREATE_HARDWARE_VERTEXPROCESSING)
  {
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = width;
    params.BackBufferHeight = height;
    params.BackBufferFormat = D3DFMT_A8R8G8B8;
    params.BackBufferCount = 1;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.Windowed = 1;
    IDirect3DDevice9* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, flags, &params, &device), D3D_OK);
    return device;
  }
  bool LastMessageContains(const char* text) const
  {
    size_t count = control->GetMessageCount();
    return count > 0 && std::string(control->GetMessage(count - 1)).find(text) != std::string::npos;
  }

  D3D9ReferenceControl* control = nullptr;
  PFN_Direct3DCreate9 create = nullptr;
  int liveAtStart = 0;
};
