// Thread-sanitizer builds only: sigsuspend for the whole process, as a wait the
// sanitizer knows to be blocking.
//
// The sanitizer runs an asynchronous signal's handler late, at the thread's next
// intercepted call, with every signal blocked and the thread's mask saved aside. The
// scripting runtime's suspend handler then waits in sigsuspend for its restart signal,
// which the sanitizer does not treat as blocking: the restart signal is put off too and
// handled inside that wait's interceptor, whose own save overwrites the first one. The
// thread comes out with every signal blocked and never sees the collector's next suspend
// signal, so the next collection waits for it for ever. ppoll with no descriptors, no
// time-out and the mask is the same wait, and the sanitizer runs handlers at once inside
// it, as the kernel does.
#if defined(__SANITIZE_THREAD__)

#include <poll.h>
#include <signal.h>

extern "C" int sigsuspend(const sigset_t* mask)
{
  return ppoll(nullptr, 0, nullptr, mask);
}

#endif
