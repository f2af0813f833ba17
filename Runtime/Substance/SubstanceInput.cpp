/*
 * Brings an input value into the form its type and range allow: enumerations snap to a listed
 * item, integers are rounded and then clamped, and floats are clamped.
 */
#include "Runtime/Substance/SubstanceInput.h"
#include <cmath>

int SubstanceComponentCount(int internalType)
{
  switch (internalType)
  {
    case 0: case 4: return 1;
    case 1: case 8: return 2;
    case 2: case 9: return 3;
    case 3: case 10: return 4;
    default: return 0;
  }
}

bool SubstanceIsIntegerType(int internalType) { return internalType == 4 || (internalType >= 8 && internalType <= 10); }

namespace
{
  // Truncation toward zero after adding one half: -1.7 gives -1.
  int RoundHalfUp(float c)
  {
    double v = std::trunc(double(c) + 0.5);
    // Written as a negated test so that NaN, which fails every comparison, also ends here and does
    // not reach the cast.
    if (!(v >= -2147483648.0))
      return INT32_MIN;
    if (v > 2147483647.0)
      return INT32_MAX;
    return int(v);
  }
  int Truncate(float c)
  {
    double v = std::trunc(double(c));
    if (!(v >= -2147483648.0))
      return INT32_MIN;
    if (v > 2147483647.0)
      return INT32_MAX;
    return int(v);
  }
}

void SubstanceInput::ClampValue(SubstanceValue& v) const
{
  if (type == kSubstancePropertyEnum && !enumValues.empty())
  {
    int wanted = Truncate(v.scalar[0]);
    for (const SubstanceEnumItem& item : enumValues)
      if (item.value == wanted)
        return;
    // An unlisted value falls back to the first item: with items 2 and 5, a value of 3 becomes 2.
    v.scalar[0] = float(enumValues.front().value);
    return;
  }
  const int count = SubstanceComponentCount(internalType);
  const bool integer = SubstanceIsIntegerType(internalType);
  for (int i = 0; i < count; ++i)
  {
    float& c = v.scalar[i];
    if (!(flags & kSubstanceInputClamp))
    {
      if (integer)
        c = float(RoundHalfUp(c));
      continue;
    }
    if (integer)
    {
      int r = RoundHalfUp(c);
      // The limits are truncated, not rounded: with a range of 0.5 to 2.9, a value of 2.6 rounds
      // to 3 and is then held to 2.
      int low = Truncate(minimum), high = Truncate(maximum);
      c = float(r < low ? low : (r < high ? r : high));
    }
    else
      c = c < minimum ? minimum : (c > maximum ? maximum : c);
  }
}
