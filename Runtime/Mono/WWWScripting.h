#pragma once
// The wait of a coroutine that yields a download (the WWW class's bindings are
// in Runtime/Export/WWWBindings).

#include "Runtime/GameCode/DelayedCallManager.h"

class Coroutine;
class MonoBehaviour;
class WWW;

// Checks the download once per frame (after Update and LateUpdate, never in the
// pass that scheduled it) and calls resume(behaviour, coroutine) once it is done;
// cleanup(coroutine) runs when the wait ends for any reason.
void WaitForWWWInCoroutine(WWW* download, DelayedCallFunction* resume, MonoBehaviour* behaviour, Coroutine* coroutine,
                           DelayedCallCleanupFunction* cleanup);
// The delayed-call function of those waits, for cancelling them with a behaviour's coroutines.
DelayedCallFunction* GetCoroutineWWWCheck();
