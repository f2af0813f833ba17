#pragma once
// How a script class's remote procedures become known to networking: when a script
// class is set up (on the main thread or the loading thread), the hook gets the name
// of each of its methods that carries the RPC attribute. Networking installs the hook
// at its class start-up and null at cleanup; an empty slot: nothing is told.

typedef void ScriptRPCNameHook(const char* name);

// Returns the hook installed before.
ScriptRPCNameHook* SetScriptRPCNameHook(ScriptRPCNameHook* hook);
ScriptRPCNameHook* GetScriptRPCNameHook();
