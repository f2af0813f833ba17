#pragma once
// What the application state asks of subsystems that install
// themselves at start-up (audio, video textures, the network, the shell). Null entries do nothing or give the default
// noted beside them. Main thread only.

struct ApplicationHooks
{
  void (*setAudioPause)(bool paused) = nullptr;
  // The shell's: queued input dropped and all input released; null: the input
  // manager's state is released.
  void (*resetAllInput)() = nullptr;
  void (*stopAllVideoTextures)() = nullptr;
  // A quit that went through: the network's and the master server's connections closed.
  void (*disconnectNetworkOnQuit)() = nullptr;
  // Application.OpenURL: the shell's opener, which refuses what it must not open.
  // Null: nothing is opened.
  void (*openURL)(const char* url) = nullptr;
};

// The installed hooks. Tests copy and restore the whole table.
ApplicationHooks& GetApplicationHooks();
