#include "Platform/StackWalk/StackUnwinder.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <mutex>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

namespace
{
// libunwind's x86-64 interface as its run-time library has it (Debian's libunwind8):
// the context is a ucontext_t, the cursor an opaque block of 127 words (more room here
// does no harm), register 16 the instruction pointer. Declared here rather than taken
// from a header: LLVM's libunwind ships a header of the same name with other layouts.
typedef uint64_t unw_word_t;
typedef int unw_regnum_t;
typedef ucontext_t unw_context_t;
struct unw_cursor_t
{
  unw_word_t opaque[256];
};
const unw_regnum_t UNW_REG_IP = 16;
const int UNW_INIT_SIGNAL_FRAME = 1;

// libunwind is loaded at run time and kept to itself (RTLD_LOCAL): linked in, its
// _Unwind_* functions would take over C++ exception unwinding for the whole process.
struct UnwindLibrary
{
  int (*getContext)(unw_context_t*) = nullptr;
  int (*initLocal)(unw_cursor_t*, unw_context_t*) = nullptr;
  int (*initLocal2)(unw_cursor_t*, unw_context_t*, int) = nullptr;
  int (*step)(unw_cursor_t*) = nullptr;
  int (*getReg)(unw_cursor_t*, unw_regnum_t, unw_word_t*) = nullptr;
  int (*isSignalFrame)(unw_cursor_t*) = nullptr;
  bool ready = false;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function)
{
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// Loaded once, on first use, and kept for the process's life.
const UnwindLibrary& GetUnwindLibrary()
{
  static const UnwindLibrary s_Library = [] {
    UnwindLibrary library;
    void* handle = dlopen("libunwind.so.8", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
      return library;
    library.ready = Find(handle, "_Ux86_64_getcontext", library.getContext) && Find(handle, "_ULx86_64_init_local", library.initLocal) &&
                    Find(handle, "_ULx86_64_init_local2", library.initLocal2) && Find(handle, "_ULx86_64_step", library.step) &&
                    Find(handle, "_ULx86_64_get_reg", library.getReg) && Find(handle, "_ULx86_64_is_signal_frame", library.isSignalFrame);
    if (!library.ready)
      dlclose(handle);
    return library;
  }();
  return s_Library;
}

// Each step also reads the next frame's counter: that is this frame's return address.
bool Walk(const UnwindLibrary& u, unw_cursor_t& cursor, bool firstIsReturn, StackStepVisitor visitor, void* user)
{
  StackFrameAddresses frame;
  unw_word_t ip = 0;
  if (u.getReg(&cursor, UNW_REG_IP, &ip) < 0)
  {
    visitor(kStackStepFailed, frame, user);
    return true;
  }
  frame.programCounter = ip;
  frame.programCounterIsReturn = firstIsReturn;
  for (;;)
  {
    // A frame the kernel made for a signal handler: the frame after it was interrupted,
    // not called.
    bool signalFrame = u.isSignalFrame(&cursor) > 0;
    int stepped = u.step(&cursor);
    if (stepped < 0)
    {
      visitor(kStackStepFailed, frame, user);
      return true;
    }
    unw_word_t next = 0;
    if (stepped > 0 && u.getReg(&cursor, UNW_REG_IP, &next) < 0)
    {
      visitor(kStackStepFailed, frame, user);
      return true;
    }
    frame.returnAddress = stepped > 0 ? next : 0;
    if (!visitor(kStackFrame, frame, user) || stepped == 0 || next == 0)
      return true;
    frame.programCounter = next;
    frame.returnAddress = 0;
    frame.programCounterIsReturn = !signalFrame;
  }
}
}

bool UnwindCurrentThread(StackStepVisitor visitor, void* user)
{
  const UnwindLibrary& u = GetUnwindLibrary();
  if (!u.ready)
    return false;
  unw_context_t context;
  unw_cursor_t cursor;
  if (u.getContext(&context) != 0 || u.initLocal(&cursor, &context) != 0)
    return false;
  // Start at the caller: this function is not part of anyone's stack.
  if (u.step(&cursor) <= 0)
    return false;
  return Walk(u, cursor, true, visitor, user);
}

bool UnwindFromRegisters(const CrashRegisters& r, StackStepVisitor visitor, void* user)
{
  // On x86-64 libunwind's context is a ucontext_t.
  ucontext_t context;
  memset(&context, 0, sizeof(context));
  greg_t* g = context.uc_mcontext.gregs;
  g[REG_RAX] = (greg_t)r.rax;
  g[REG_RBX] = (greg_t)r.rbx;
  g[REG_RCX] = (greg_t)r.rcx;
  g[REG_RDX] = (greg_t)r.rdx;
  g[REG_RSI] = (greg_t)r.rsi;
  g[REG_RDI] = (greg_t)r.rdi;
  g[REG_RBP] = (greg_t)r.rbp;
  g[REG_RSP] = (greg_t)r.rsp;
  g[REG_R8] = (greg_t)r.r8;
  g[REG_R9] = (greg_t)r.r9;
  g[REG_R10] = (greg_t)r.r10;
  g[REG_R11] = (greg_t)r.r11;
  g[REG_R12] = (greg_t)r.r12;
  g[REG_R13] = (greg_t)r.r13;
  g[REG_R14] = (greg_t)r.r14;
  g[REG_R15] = (greg_t)r.r15;
  g[REG_RIP] = (greg_t)r.rip;
  g[REG_EFL] = (greg_t)r.eflags;
  const UnwindLibrary& u = GetUnwindLibrary();
  unw_cursor_t cursor;
  if (!u.ready || u.initLocal2(&cursor, reinterpret_cast<unw_context_t*>(&context), UNW_INIT_SIGNAL_FRAME) != 0)
    return false;
  return Walk(u, cursor, false, visitor, user);
}

namespace
{
// The stopped thread hands its registers over and waits until the walk is done.
enum { kStopIdle, kStopRequested, kStopCapturing, kStopCaptured, kStopReleased };
std::atomic<int> s_StopState{kStopIdle};
CrashRegisters s_StoppedRegisters;
std::mutex s_OtherThreadWalk;
const int kStopSignal = SIGURG;   // ignored by default: a stray one harms nobody

void Pause()
{
  struct timespec pause = {0, 1000 * 1000};
  nanosleep(&pause, nullptr);
}

void OnStopSignal(int, siginfo_t*, void* raw)
{
  int expected = kStopRequested;
  if (raw == nullptr || !s_StopState.compare_exchange_strong(expected, kStopCapturing))
    return;
  CopySignalRegisters(raw, s_StoppedRegisters);
  int saved = errno;
  s_StopState = kStopCaptured;
  // Stand still, the stack untouched, until the walk is over (at most a minute).
  for (int waited = 0; s_StopState.load() == kStopCaptured && waited < 60000; ++waited)
    Pause();
  s_StopState = kStopIdle;
  errno = saved;
}
}

bool UnwindOtherThread(uint32_t threadID, StackStepVisitor visitor, void* user)
{
  std::lock_guard<std::mutex> one(s_OtherThreadWalk);
  struct sigaction action, previous;
  memset(&action, 0, sizeof(action));
  action.sa_sigaction = OnStopSignal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(kStopSignal, &action, &previous) != 0)
    return false;
  s_StopState = kStopRequested;
  bool stopped = false;
  if (syscall(SYS_tgkill, getpid(), (pid_t)threadID, kStopSignal) == 0)
    for (int waited = 0; waited < 1000 && !(stopped = s_StopState.load() == kStopCaptured); ++waited)
      Pause();
  bool walked = false;
  if (stopped)
  {
    walked = UnwindFromRegisters(s_StoppedRegisters, visitor, user);
    s_StopState = kStopReleased;
    // The thread leaves its handler before the handler is given back.
    for (int waited = 0; waited < 1000 && s_StopState.load() != kStopIdle; ++waited)
      Pause();
  }
  else
  {
    // A thread that answers only now is let go again; a signal still on its way
    // finds no request.
    int expected = kStopRequested;
    if (!s_StopState.compare_exchange_strong(expected, kStopIdle))
    {
      while (s_StopState.load() == kStopCapturing)
        Pause();
      s_StopState = kStopReleased;
      for (int waited = 0; waited < 1000 && s_StopState.load() != kStopIdle; ++waited)
        Pause();
    }
  }
  sigaction(kStopSignal, &previous, nullptr);
  return walked;
}
