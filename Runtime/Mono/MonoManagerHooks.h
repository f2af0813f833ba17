#pragma once
// What the assembly reload asks of subsystems that install themselves later:
// the loading thread, the script behaviours and the immediate-mode GUI.

class Object;
class MonoManager;
struct MonoObject;

struct MonoManagerHooks
{
  // Finishes every queued load and stops the loading thread (null: the preload manager's own).
  void (*finishAndStopPreloading)() = nullptr;
  // Drops a script behaviour's managed instance.
  void (*releaseBehaviourInstance)(Object& behaviour) = nullptr;
  // Makes the GUI's managed ID list once the class table is filled (null: the GUI state's, GUIIDList).
  void (*createGUIIDList)(MonoManager& manager) = nullptr;
  // The "Collision" object of a collision message's event (null: the handler gets null).
  MonoObject* (*collisionToScript)(void* collisionEvent) = nullptr;
};

// Each non-null member replaces the installed one.
void InstallMonoManagerHooks(const MonoManagerHooks& hooks);
const MonoManagerHooks& GetMonoManagerHooks();
void ResetMonoManagerHooks();
// Physics going away takes its collision conversion with it.
void RemoveCollisionToScriptHook();
