#pragma once
// Names of the built-in shader parameters whose values the device holds itself, by
// group. A built-in property id is the index within its group with the group's bits
// set (vectors 0x40000000, matrices 0x80000000, texture environments 0xC0000000).
// State matrices are not property ids: they are only looked up while a program's
// parameter list is built, to say where the program wants each one.

enum
{
  kBuiltinStateMatrixCount = 16,
  kBuiltinVectorParamCount = 96,
  kBuiltinMatrixParamCount = 12,
  kBuiltinTexEnvParamCount = 14
};

enum BuiltinStateMatrix
{
  kBuiltinStateMatrixMVP = 0,
  kBuiltinStateMatrixMV = 1,
  kBuiltinStateMatrixObject2World = 2,
  kBuiltinStateMatrixProjection = 3,
  kBuiltinStateMatrixWorld2Object = 4,
  kBuiltinStateMatrixTransposeMV = 5,
  kBuiltinStateMatrixInvTransMV = 6,
  kBuiltinStateMatrixTexture0 = 7,
  kBuiltinStateMatrixGLESNormal = 15
};

enum
{
  kBuiltinVectorLightColor0 = 0,
  kBuiltinVectorLightPosition0 = 4,
  kBuiltinVectorLightSpotDirection0 = 8,
  kBuiltinVectorLightAtten0 = 12,
  kBuiltinVectorScale = 40,
  kBuiltinVectorFogStart = 57,
  kBuiltinVectorFogEnd = 58,
  kBuiltinVectorFogDensity = 59,
  kBuiltinVectorFogColor = 60
};

// Index must be valid for the group; a plain table lookup.
const char* GetBuiltinStateMatrixName(int index);
const char* GetBuiltinVectorParamName(int index);
const char* GetBuiltinMatrixParamName(int index);
const char* GetBuiltinTexEnvParamName(int index);

// Exact-name look-ups, aliases included (an alias gives its canonical index). On a
// hit the index is stored when the pointer is not null.
bool FindBuiltinStateMatrix(const char* name, int* index);
bool FindBuiltinVectorParam(const char* name, int* index);
bool FindBuiltinMatrixParam(const char* name, int* index);
bool FindBuiltinTexEnvParam(const char* name, int* index);
// The index of a built-in vector or matrix by name, -1 when there is none.
inline int BuiltinVector(const char* name) { int index = -1; FindBuiltinVectorParam(name, &index); return index; }
inline int BuiltinMatrix(const char* name) { int index = -1; FindBuiltinMatrixParam(name, &index); return index; }

// The sorted look-up tables are built on first use; these make and free them
// explicitly (property names call the first, shutdown the second).
void InitBuiltinParamNameTables();
void FreeBuiltinParamNameTables();
