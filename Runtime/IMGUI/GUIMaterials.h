#pragma once
// The immediate-mode GUI's drawing resources: the blit, blend and text materials on
// the built-in "Internal-GUITexture*" shaders, and the 16x16 clip texture that fades
// drawing out at the edge of the visible area (bound as "_GUIClipTexture" with eye-
// space coordinates through "_GUIClipTextureMatrix"). Made on first use; a material
// or texture destroyed behind our back is made again. Main thread only.

class Material;
class Texture2D;

// The text of one of the four GUI shaders or of the built-in font's shader by its
// built-in resource name; null for any other name. The player's resource file holds these; without one they are
// compiled from this text.
const char* GetBuiltinGUIShaderText(const char* resourceName);

Material* GetGUIBlitMaterial();
Material* GetGUIBlendMaterial();
Material* GetGUITextMaterial();

// Makes the clip texture once and registers it globally; null without a device.
Texture2D* InitializeGUIClipTexture();

// The GUI elements' and Graphics.DrawTexture's way to the materials (the text layer's
// GUI material functions): installed with the GUI manager at start-up, so that a game
// without OnGUI draws its GUI textures through the GUI texture material too.
void InstallGUIMaterialFunctions(bool install);

// Destroys the materials, the shaders made from text and the clip texture (engine
// shutdown, and tests that change device).
void CleanupGUIMaterials();
