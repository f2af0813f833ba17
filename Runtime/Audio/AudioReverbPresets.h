#pragma once
// The 27 stored reverb presets (0 off ... 26 psychotic), shared by the reverb
// zone and the reverb filter. Any other index means the user's own values.
#include "Platform/AudioKit/AudioKitTypes.h"

const int kReverbPresetCount = 27;
// The record of a preset in 0..26, else null.
const AudioKit::ReverbProperties* GetReverbPreset(int preset);
