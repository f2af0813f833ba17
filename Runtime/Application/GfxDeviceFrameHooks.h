#pragma once
// Puts the current device into the frame's device steps, the screenshot read-back
// and the device state reset of level loads. Installed when a device is made;
// every entry does nothing while no device exists.

void InstallGfxDeviceFrameHooks();
