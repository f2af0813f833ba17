#pragma once
// The stage record lives with the device records; passes include it from here.
#include "Runtime/GfxDevice/TexEnvBinding.h"
