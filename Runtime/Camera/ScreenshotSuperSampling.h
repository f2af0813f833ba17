#pragma once
// What a screenshot needs of the cameras: the window's pixel rectangle, and for a
// super-sized shot each screen camera's projection shifted by a sub-pixel before
// each of the n x n tile renders, then restored. The render manager's class
// start-up installs these into the screenshot's hooks.

void InstallScreenshotCameraHooks();
void UninstallScreenshotCameraHooks();
