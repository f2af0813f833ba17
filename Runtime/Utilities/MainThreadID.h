#pragma once
// Which thread is the main thread: the one that ran static initialisation, and
// again the one that initialises the engine (it calls SetMainThreadToCurrent).

void SetMainThreadToCurrent();
bool CurrentThreadIsMainThread();
