#pragma once
#include "Platform/Direct3D9/Reference/ReferenceState.h"

namespace d3d9ref
{
IDirect3DDevice9* CreateReferenceDevice(const Profile& profile, const D3DCAPS9& caps, uint32_t behaviorFlags, const D3DPRESENT_PARAMETERS& params);
size_t ReferenceDeviceProgramCount(IDirect3DDevice9* device);
}
