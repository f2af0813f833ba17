#pragma once
// Call stacks unwound by libunwind from the modules' unwind tables: the calling thread's,
// or a crashed thread's from the registers its signal context held.
#include <cstdint>

#include "Platform/CrashHandler/CrashContext.h"
#include "Platform/StackWalk/StackFrameSource.h"

// The calling thread, from its caller's frame outwards. False when the unwind can't
// start (nothing is visited then).
bool UnwindCurrentThread(StackStepVisitor visitor, void* user);
// From registers of a thread whose stack is still in place (a crashed thread, from its
// signal handler); the first frame is the interrupted instruction.
bool UnwindFromRegisters(const CrashRegisters& registers, StackStepVisitor visitor, void* user);
// Another thread of this process: it is stopped by a signal for the length of the walk,
// its registers taken from the signal context. False when it can't be stopped (no such
// thread, or it did not answer within a second). One such walk at a time.
bool UnwindOtherThread(uint32_t threadID, StackStepVisitor visitor, void* user);
