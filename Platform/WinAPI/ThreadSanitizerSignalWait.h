#pragma once
// Thread-sanitizer builds only (see ThreadSanitizerSignalWait.cpp).
#if defined(__SANITIZE_THREAD__)

#include <pthread.h>

// Takes the mutex as pthread_mutex_lock does, waiting in calls in which the sanitizer
// runs a signal's handler at once.
int ThreadSanitizerWaitForMutex(pthread_mutex_t* mutex);

#endif
