#pragma once
// One call stack, frame by frame: each frame's program counter and the address it
// returns to (0 for the outermost frame).
#include <cstdint>

struct StackFrameAddresses
{
  uint64_t programCounter = 0;
  uint64_t returnAddress = 0;
  // The counter is an address after a call (every frame but the innermost one and
  // those interrupted by a signal): symbols and lines are those of the byte before it.
  bool programCounterIsReturn = false;
};

enum StackStepResult { kStackFrame, kStackEnd, kStackStepFailed };

// Told of each step of a walk; returns false to stop it. On kStackStepFailed the
// frame's program counter is still set when known, and the walk stops.
typedef bool (*StackStepVisitor)(StackStepResult result, const StackFrameAddresses& frame, void* user);

// A stack known in advance (recorded, or made up by a test), walked in order.
class StackFrameSource
{
public:
  virtual ~StackFrameSource() = default;
  virtual StackStepResult Next(StackFrameAddresses& frame) = 0;
};
