#include "Platform/CrashHandler/SignalCrashHandler.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <cstring>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include "Platform/CrashHandler/SignalSafe.h"

namespace
{
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
const int kSignalCount = sizeof(kCrashSignals) / sizeof(kCrashSignals[0]);

struct sigaction s_Previous[kSignalCount];
bool s_Installed = false;
volatile CrashSignalCallback s_Callback = nullptr;
// Claimed with an atomic exchange: two threads crashing at once must not both report.
std::atomic<int> s_Handling{0};
std::atomic<uint32_t> s_ReportingThread{0};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");

// Big enough for the report's stack buffers (module paths, INI values, the dump's chunks).
const size_t kAlternateStackSize = 256 * 1024;
thread_local bool t_HasStack = false;
const int kOtherReportWaitMs = 60 * 1000;

void FillContext(CrashContext& context, int signal, const siginfo_t* info, const ucontext_t* ucontext)
{
  context.signal = signal;
  context.signalCode = info != nullptr ? info->si_code : 0;
  context.exceptionCode = ExceptionCodeForSignal(signal, context.signalCode);
  context.threadID = SafeThreadID();
  const greg_t* g = ucontext->uc_mcontext.gregs;
  CopySignalRegisters(ucontext, context.registers);
  context.floatingPointState = ucontext->uc_mcontext.fpregs;
  if (signal == SIGSEGV || signal == SIGBUS)
  {
    context.hasAccessInfo = true;
    context.faultAddress = info != nullptr ? (uint64_t)(uintptr_t)info->si_addr : 0;
    // Page-fault error code: bit 1 set for a write.
    context.accessIsWrite = ((uint64_t)g[REG_ERR] & 2) != 0 ? 1 : 0;
  }
}

// The report runs on a stack of its own: the signal may arrive on an alternate stack
// that someone else set up (the scripting runtime gives its threads small ones), and
// the report's buffers would run off its end.
const size_t kReportStackSize = 512 * 1024;
alignas(16) unsigned char s_ReportStack[kReportStackSize];

struct PendingReport
{
  CrashSignalCallback callback;
  CrashContext context;
};
PendingReport s_Pending;   // only the thread that claimed the report touches it
// A fault inside the report reaches the callback once more, with its own context.
std::atomic<int> s_FaultInReport{0};
CrashContext s_FaultInReportContext;

extern "C" void CrashRunReport(void* pending)
{
  PendingReport* report = static_cast<PendingReport*>(pending);
  report->callback(report->context);
}

// Calls function(argument) with the stack pointer at stackTop, then returns on the old stack.
extern "C" void CrashRunOnStack(void* argument, void (*function)(void*), void* stackTop);
asm(R"(
  .text
  .globl CrashRunOnStack
  .type CrashRunOnStack, @function
CrashRunOnStack:
  push %rbp
  mov %rsp, %rbp
  mov %rdx, %rsp
  and $-16, %rsp
  call *%rsi
  mov %rbp, %rsp
  pop %rbp
  ret
  .size CrashRunOnStack, .-CrashRunOnStack
)");

void OnCrashSignal(int signal, siginfo_t* info, void* raw)
{
  // The handlers stay in place until the report is done: another thread crashing
  // meanwhile must come here and wait, not end the process.
  if (s_Handling.exchange(1) == 0)
  {
    s_ReportingThread = SafeThreadID();
    CrashSignalCallback callback = s_Callback;
    if (callback != nullptr && raw != nullptr)
    {
      s_Pending.callback = callback;
      s_Pending.context = CrashContext();
      FillContext(s_Pending.context, signal, info, static_cast<const ucontext_t*>(raw));
      // A fault inside the report must come back here (below) rather than end the
      // process unheard: the crash signals are let through on this thread meanwhile.
      sigset_t crashSignals;
      sigemptyset(&crashSignals);
      for (int i = 0; i < kSignalCount; ++i)
        sigaddset(&crashSignals, kCrashSignals[i]);
      pthread_sigmask(SIG_UNBLOCK, &crashSignals, nullptr);
      CrashRunOnStack(&s_Pending, CrashRunReport, s_ReportStack + kReportStackSize);
    }
    s_Handling = 2;
  }
  else if (s_Handling.load() == 1 && s_ReportingThread.load() == SafeThreadID())
  {
    // A fault of the report itself: the callback hears of it once (it says so and starts
    // no second report); then the fault meets the default action. The first handler's
    // frame may lie under this one, so nothing returns into it.
    CrashSignalCallback callback = s_Callback;
    if (s_FaultInReport.exchange(1) == 0 && callback != nullptr && raw != nullptr)
    {
      FillContext(s_FaultInReportContext, signal, info, static_cast<const ucontext_t*>(raw));
      callback(s_FaultInReportContext);
    }
  }
  else
  {
    // Another thread is writing the report: ending the process now (the default
    // action) would cut it short. Wait for that thread to end the process; a report
    // that never finishes still lets this one go after a while.
    struct timespec pause = {0, 10 * 1000 * 1000};
    for (int waited = 0; s_Handling.load() == 1 && waited < kOtherReportWaitMs / 10; ++waited)
      nanosleep(&pause, nullptr);
  }
  // The default action from here on, for the re-executed fault or the signal raised again.
  struct sigaction defaults;
  memset(&defaults, 0, sizeof(defaults));
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  for (int i = 0; i < kSignalCount; ++i)
    sigaction(kCrashSignals[i], &defaults, nullptr);
  // A fault re-executes its instruction and meets the default action; a signal sent
  // by someone (abort, kill) is raised again for the same end.
  if (info == nullptr || info->si_code <= 0)
    raise(signal);
}
}

void CopySignalRegisters(const void* ucontext, CrashRegisters& r)
{
  const greg_t* g = static_cast<const ucontext_t*>(ucontext)->uc_mcontext.gregs;
  r.rax = (uint64_t)g[REG_RAX];
  r.rbx = (uint64_t)g[REG_RBX];
  r.rcx = (uint64_t)g[REG_RCX];
  r.rdx = (uint64_t)g[REG_RDX];
  r.rsi = (uint64_t)g[REG_RSI];
  r.rdi = (uint64_t)g[REG_RDI];
  r.rbp = (uint64_t)g[REG_RBP];
  r.rsp = (uint64_t)g[REG_RSP];
  r.r8 = (uint64_t)g[REG_R8];
  r.r9 = (uint64_t)g[REG_R9];
  r.r10 = (uint64_t)g[REG_R10];
  r.r11 = (uint64_t)g[REG_R11];
  r.r12 = (uint64_t)g[REG_R12];
  r.r13 = (uint64_t)g[REG_R13];
  r.r14 = (uint64_t)g[REG_R14];
  r.r15 = (uint64_t)g[REG_R15];
  r.rip = (uint64_t)g[REG_RIP];
  r.eflags = (uint64_t)g[REG_EFL];
  // REG_CSGSFS packs cs, gs, fs and ss (16 bits each, in that order).
  uint64_t segments = (uint64_t)g[REG_CSGSFS];
  r.cs = (uint16_t)(segments & 0xFFFF);
  r.gs = (uint16_t)((segments >> 16) & 0xFFFF);
  r.fs = (uint16_t)((segments >> 32) & 0xFFFF);
  r.ss = (uint16_t)((segments >> 48) & 0xFFFF);
}

uint32_t ExceptionCodeForSignal(int signal, int signalCode)
{
  switch (signal)
  {
  case SIGSEGV:
    return 0xC0000005;
  case SIGBUS:
    return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
  case SIGILL:
    return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? 0xC0000096 : 0xC000001D;
  case SIGFPE:
    switch (signalCode)
    {
    case FPE_INTDIV: return 0xC0000094;
    case FPE_INTOVF: return 0xC0000095;
    case FPE_FLTDIV: return 0xC000008E;
    case FPE_FLTOVF: return 0xC0000091;
    case FPE_FLTUND: return 0xC0000093;
    case FPE_FLTRES: return 0xC000008F;
    case FPE_FLTSUB: return 0xC000008C;
    default: return 0xC0000090;
    }
  case SIGTRAP:
    return 0x80000003;
  case SIGABRT:
    return 0x40000015;   // fatal application exit
  default:
    return 0;
  }
}

bool EnsureCrashSignalStack()
{
  if (t_HasStack)
    return true;
  stack_t current;
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) == 0 && current.ss_size >= kAlternateStackSize)
    return t_HasStack = true;
  // One per thread (kept for the thread's life): two threads crashing at once must not
  // share a stack.
  void* memory = mmap(nullptr, kAlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED)
    return false;
  stack_t stack;
  stack.ss_sp = memory;
  stack.ss_size = kAlternateStackSize;
  stack.ss_flags = 0;
  return t_HasStack = sigaltstack(&stack, nullptr) == 0;
}

bool InstallCrashSignalHandlers(CrashSignalCallback callback)
{
  s_Callback = callback;
  if (s_Installed)
    return true;
  EnsureCrashSignalStack();
  s_Handling = 0;
  struct sigaction action;
  memset(&action, 0, sizeof(action));
  action.sa_sigaction = OnCrashSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < kSignalCount; ++i)
    sigaddset(&action.sa_mask, kCrashSignals[i]);
  bool ok = true;
  for (int i = 0; i < kSignalCount; ++i)
    ok = sigaction(kCrashSignals[i], &action, &s_Previous[i]) == 0 && ok;
  s_Installed = true;
  return ok;
}

void RemoveCrashSignalHandlers()
{
  if (!s_Installed)
    return;
  for (int i = 0; i < kSignalCount; ++i)
    sigaction(kCrashSignals[i], &s_Previous[i], nullptr);
  s_Installed = false;
  s_Callback = nullptr;
}
