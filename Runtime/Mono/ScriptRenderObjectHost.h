#pragma once
// How a script behaviour with OnRenderObject reaches the render manager's receiver
// list: the camera code installs the host at its class start-up and removes it at
// cleanup. The behaviour's node carries the behaviour; it leaves the list by itself
// when the behaviour leaves the update lists. Main thread only.

class IntrusiveListNode;

struct ScriptRenderObjectHost
{
  // Appends the node (its data is the MonoBehaviour) to the receivers.
  void (*add)(IntrusiveListNode& node);
};

// Returns the host installed before.
const ScriptRenderObjectHost* SetScriptRenderObjectHost(const ScriptRenderObjectHost* host);
