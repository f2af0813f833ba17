#pragma once
// How a script behaviour with OnRenderImage reaches the camera on its game object:
// the camera code installs the host at its class start-up and removes it at cleanup.
// An empty slot: no cameras, so no image effects. Main thread only.

class MonoBehaviour;

struct ScriptImageFilterHost
{
  // The behaviour entered the update lists (its script has OnRenderImage).
  void (*add)(MonoBehaviour& behaviour, bool transformsToLDR, bool opaque);
  // The behaviour left them.
  void (*remove)(MonoBehaviour& behaviour);
};

// Returns the host installed before.
const ScriptImageFilterHost* SetScriptImageFilterHost(const ScriptImageFilterHost* host);
const ScriptImageFilterHost* GetScriptImageFilterHost();
