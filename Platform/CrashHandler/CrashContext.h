#pragma once
// What a crash signal tells about the crashed thread, in the terms the report uses:
// a Windows-style exception code and the full 64-bit registers of the signal context.
#include <cstdint>

struct CrashRegisters
{
  uint64_t rax, rbx, rcx, rdx, rsi, rdi, rbp, rsp;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip, eflags;
  uint16_t cs, ss, ds, es, fs, gs;
};

struct CrashContext
{
  int signal = 0;
  int signalCode = 0;
  uint32_t exceptionCode = 0;           // 0xC0000005 and the like
  uint32_t threadID = 0;
  bool hasAccessInfo = false;           // access violations: kind and address
  uint64_t accessIsWrite = 0;
  uint64_t faultAddress = 0;
  CrashRegisters registers = {};
  const void* floatingPointState = nullptr;   // 512-byte FXSAVE image, or null
};

// The Windows exception code that stands for a signal and its si_code.
uint32_t ExceptionCodeForSignal(int signal, int signalCode);

// The general registers of a signal handler's ucontext_t (async-signal-safe).
void CopySignalRegisters(const void* ucontext, CrashRegisters& registers);
