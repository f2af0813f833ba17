#pragma once
// The device's wiring that is not a direct call: the native plug-ins' view of it.
// (The frame, the screenshot read-back and the level loads' state reset call the
// device themselves.)

void InstallGfxDevicePluginHooks();

// The above for every device made, and scripts' plug-in events to the plug-ins:
// engine start-up installs this, shutdown removes it.
void InstallGfxDeviceListeners();
void UninstallGfxDeviceListeners();
