#pragma once
// The dialog interface over GTK 3: each dialog is a top-level window holding a fixed
// layout, controls are the matching GTK widgets (buttons, frames, images, a notebook
// as the tab strip with the pages laid over it, combo boxes, check buttons, a tree
// view over a list store) and the modal and modeless loops run GTK's main context.
// Main thread only.

#include "Platform/Dialog/DialogToolkit.h"

#include <memory>
#include <string>

// Null with the reason when GTK cannot open the display. GTK stays connected to that
// display for the rest of the process.
std::unique_ptr<DialogToolkit> CreateGtkDialogToolkit(std::string& error);

// Writes what the dialog shows on the screen as a PNG; false when it is not shown or
// the file cannot be written.
bool SaveGtkDialogScreenshot(DialogWindow& dialog, const std::string& path);
