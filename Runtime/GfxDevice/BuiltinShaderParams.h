#pragma once
// Names of the built-in shader parameters the device sets itself.

enum
{
  kBuiltinStateMatrixCount = 16,
  kBuiltinVectorParamCount = 96
};

// Index 0..15; a plain table lookup.
const char* GetBuiltinStateMatrixName(int index);
// Index 0..95; a plain table lookup. The entries the device has not named yet are "".
const char* GetBuiltinVectorParamName(int index);
