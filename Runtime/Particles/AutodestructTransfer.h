#pragma once
// An autodestruct state (0 off, 1 on, 2 on and armed) stored as a bool: written as 1 for
// any state but 0; reading true arms nothing and keeps an armed state armed.

template<class TransferFunction>
void TransferAutodestruct(TransferFunction& transfer, int& state, const char* name)
{
  bool stored = state != 0;
  transfer.Transfer(stored, name);
  if constexpr (TransferFunction::kIsReading)
  {
    if (!stored)
      state = 0;
    else if (state == 0)
      state = 1;
  }
}
