#pragma once
// The stored form of a rotation curve in a compressed clip: key times as deltas of
// hundredths of a second, rotations in 32 bits each, slopes in 6 bits each (in-slopes
// only when every key's in- and out-slopes agree). Never sampled: a clip turns its
// records back into plain curves when it is read.

#include "Runtime/Animation/Curves/AnimationCurve.h"
#include "Runtime/Filters/Mesh/PackedBitVector.h"
#include "Runtime/Utilities/EngineString.h"

class CompressedAnimationCurve
{
public:
  void CompressQuatCurve(const AnimationCurveQuat& curve, const EngineString& path);
  // Counts that disagree give a curve without keys (false); true otherwise.
  bool DecompressQuatCurve(AnimationCurveQuat& curve, EngineString& path) const;

  static const char* GetTypeString() { return "CompressedAnimationCurve"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(m_Path, "m_Path");
    transfer.Transfer(m_Times, "m_Times");
    transfer.Transfer(m_Values, "m_Values");
    transfer.Transfer(m_Slopes, "m_Slopes");
    transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    transfer.Transfer(m_PostInfinity, "m_PostInfinity");
  }

  PackedIntVector m_Times;
  PackedQuatVector m_Values;
  PackedBitVector m_Slopes;
  SInt32 m_PreInfinity = kCurveWrapClamp;
  SInt32 m_PostInfinity = kCurveWrapClamp;
  EngineString m_Path;
};
