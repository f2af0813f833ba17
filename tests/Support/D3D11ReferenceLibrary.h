#pragma once
// The in-memory Direct3D 11 library the build puts beside the test binary: its two
// exports, and a fixture that puts its settings and logs back and checks that every
// object a test made is gone.

#include <string>
#include <gtest/gtest.h>
#include "Platform/Direct3D11/D3D11Interfaces.h"
#include "Platform/Direct3D11/D3D11Reference.h"

// The library's path ("<test binary folder>/d3d11/libd3d11.so").
std::string GetD3D11ReferenceLibraryPath();
// Null when the library is missing (the test then fails with the reason).
PFN_D3D11CreateDevice GetD3D11ReferenceCreate();
D3D11ReferenceControl* GetD3D11ReferenceControl();

class D3D11ReferenceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    control = GetD3D11ReferenceControl();
    create = GetD3D11ReferenceCreate();
    ASSERT_NE(control, nullptr) << "no Direct3D 11 library at " << GetD3D11ReferenceLibraryPath();
    ASSERT_NE(create, nullptr);
    control->Restore();
    liveAtStart = control->GetLiveObjectCount();
  }
  void TearDown() override
  {
    if (control == nullptr)
      return;
    EXPECT_EQ(control->GetLiveObjectCount(), liveAtStart) << "objects of the Direct3D 11 library left alive";
    control->Restore();
  }
  std::string LastMessage() const
  {
    size_t count = control->GetMessageCount();
    return count > 0 ? control->GetMessage(count - 1) : "";
  }

  D3D11ReferenceControl* control = nullptr;
  PFN_D3D11CreateDevice create = nullptr;
  int liveAtStart = 0;
};
