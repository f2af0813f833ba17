#pragma once
// Puts the current device into the screenshot read-back and the device state reset
// of level loads (the frame calls the device itself). Installed when a device is
// made; every entry does nothing while no device exists.

void InstallGfxDeviceFrameHooks();

// The native plug-ins' view of the device.
void InstallGfxDevicePluginHooks();

// Both of the above for every device made, and scripts' plug-in events to the
// plug-ins: engine start-up installs this, shutdown removes it.
void InstallGfxDeviceListeners();
void UninstallGfxDeviceListeners();
