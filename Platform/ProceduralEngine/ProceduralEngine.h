#pragma once
// Stand-in for the procedural-texture kit: a linker that merges packages of our own
// format (README.md) into linked data, and an engine that renders the linked outputs
// on the calling thread. Every call answers 0 on success and a non-zero code on
// failure; data that lies about its counts, sizes or references is refused.
#include <cstddef>
#include <cstdint>

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceContext;
struct SubstanceHandle;

enum SubstanceResult : int
{
  kSubstanceOK = 0,
  kSubstanceInvalidArgument = 1,
  kSubstanceBadData = 2,
  kSubstanceNotFound = 3,
  kSubstanceOutOfMemory = 4,
  kSubstanceBadState = 5
};

enum : uint32_t
{
  kSubstanceLinkerVersion = 65537,
  kSubstanceLinkerMode = 19,
  kSubstanceLinkerCallbackUID = 4,
  kSubstanceCallbackOutputComputed = 2,
  kSubstanceCallbackRaiseBudget = 3,
  kSubstanceCallbackImageInput = 9,
  kSubstanceCallbackIdle = 10,
  kSubstancePushHint = 2048,
  kSubstanceOutputsCompute = 2,
  kSubstanceOutputsHint = 2050,
  kSubstancePixelRGBA8 = 0,
  kSubstancePixelDXT5 = 17,
  kSubstanceSelectClear = 2,
  kSubstanceSelectKeep = 1
};

// Input types: 0-3 one to four floats, 4 one integer, 8, 9, 10 two to four integers, 5 an image.
enum SubstanceInputType : uint32_t
{
  kSubstanceFloat1 = 0, kSubstanceFloat2 = 1, kSubstanceFloat3 = 2, kSubstanceFloat4 = 3,
  kSubstanceInt1 = 4, kSubstanceImage = 5, kSubstanceInt2 = 8, kSubstanceInt3 = 9, kSubstanceInt4 = 10
};

// Output kinds of the package graph.
enum SubstanceOutputKind : uint32_t
{
  kSubstanceSolid = 0,      // colour input A, else the constant colour
  kSubstanceGradient = 1,   // left to right from the constant colour to colour input A (white without)
  kSubstanceNoise = 2,      // value noise seeded by integer input B (or "$randomseed"), tinted by input A
  kSubstancePassThrough = 3,// image input A
  kSubstanceShuffle = 4     // four channels taken from other outputs (made by the linker)
};

#pragma pack(push, 1)
struct SubstanceTextureRecord
{
  void* data;
  uint16_t width;
  uint16_t height;
  uint8_t pixelFormat;
  uint8_t reserved0;
  uint8_t mipCount;   // 0: the whole chain down to 1x1
  uint8_t reserved1;
};

struct SubstanceImageDescriptor
{
  void* data;
  uint16_t width;
  uint16_t height;
  uint8_t pixelFormat;
  uint8_t reserved13;
  uint8_t reserved14;
  uint8_t reserved15;
  uint32_t requestedWidth;
  uint32_t requestedHeight;
  uint8_t requestedFormat;
  uint8_t requestedExtra;
  uint8_t reserved26[6];
};

struct SubstanceHardwareResources
{
  uint32_t reserved0;
  uint8_t processors[32];   // 9 use, 1 do not use
  uint8_t reserved36[36];
  uint64_t memoryBudget;    // bytes; 0 no limit
  uint8_t reserved80[32];
};
#pragma pack(pop)
static_assert(sizeof(SubstanceTextureRecord) == 16, "engine texture record");
static_assert(sizeof(SubstanceImageDescriptor) == 32, "engine image descriptor");
static_assert(sizeof(SubstanceHardwareResources) == 112, "engine hardware descriptor");

struct SubstanceInputDesc
{
  uint32_t uid;
  uint32_t type;
  const char* identifier;   // valid while the handle lives
  float defaultValue[4];
};

struct SubstanceOutputDesc
{
  uint32_t uid;
  uint32_t width;
  uint32_t height;
  uint32_t pixelFormat;
};

struct SubstanceShuffleChannel
{
  uint32_t sourceUID;
  uint32_t channel;   // 0-3: red, green, blue, alpha of the source
  float low;
  float high;
};

struct SubstanceShuffleDescriptor
{
  SubstanceShuffleChannel channels[4];
  uint32_t floatsGiven;
};

typedef void (*SubstanceLinkerUIDCallback)(uint32_t kind, uint32_t oldUID, uint32_t newUID);
typedef void (*SubstanceOutputComputedCallback)(SubstanceHandle* handle, uint32_t outputIndex);
typedef void (*SubstanceRaiseBudgetCallback)();
typedef void (*SubstanceImageInputCallback)(SubstanceHandle* handle, uint32_t word0, uint32_t inputIndex, uint32_t word1, SubstanceImageDescriptor* descriptor);
typedef void (*SubstanceIdleCallback)();

// Linker.
int substanceLinkerContextCreate(SubstanceLinkerContext** context, uint32_t version, uint32_t mode);
int substanceLinkerContextRelease(SubstanceLinkerContext* context);
int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, uint32_t kind, void* function);
int substanceLinkerHandleCreate(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);
int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, uint32_t size);
int substanceLinkerHandleShuffleOutput(SubstanceLinkerHandle* handle, uint32_t* newUID, uint32_t pixelFormat, uint32_t zero, uint32_t two, const SubstanceShuffleDescriptor* descriptor);
int substanceLinkerConstifyInput(SubstanceLinkerHandle* handle, uint32_t inputUID, const int32_t values[4]);
int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, uint32_t mode, uint32_t uid);
int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const uint8_t** data, size_t* size);

// Engine.
int substanceContextCreate(SubstanceContext** context, void* userData);
int substanceContextRelease(SubstanceContext* context);
void* substanceContextGetUserData(SubstanceContext* context);
int substanceContextSetCallback(SubstanceContext* context, uint32_t kind, void* function);
int substanceContextReleaseTexture(SubstanceContext* context, void* data);
int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* data, size_t size, void* reserved);
int substanceHandleRelease(SubstanceHandle* handle);
int substanceHandleGetInputDesc(SubstanceHandle* handle, uint32_t index, SubstanceInputDesc* desc);
int substanceHandleGetOutputDesc(SubstanceHandle* handle, uint32_t index, SubstanceOutputDesc* desc);
int substanceHandlePushInput(SubstanceHandle* handle, uint32_t flags, uint32_t inputIndex, uint32_t type, const void* value, void* reserved);
int substanceHandlePushOutputs(SubstanceHandle* handle, uint32_t flags, const uint32_t* uids, uint32_t count, uint32_t reserved);
int substanceHandleStart(SubstanceHandle* handle, uint32_t flags);
int substanceHandleEndPass(SubstanceHandle* handle);
int substanceHandleGetOutput(SubstanceHandle* handle, uint32_t mode, uint32_t uid, uint32_t count, SubstanceTextureRecord* record);
int substanceHandleSetHardwareResources(SubstanceHandle* handle, uint32_t zero, const SubstanceHardwareResources* resources, void* reserved, uint32_t zero2);
// The budget last set on the handle (tests).
uint64_t substanceHandleGetMemoryBudget(SubstanceHandle* handle);
// Bytes still held by the context's texture records (tests).
size_t substanceContextGetHeldTextureCount(SubstanceContext* context);

// Package writer, used by tools and tests: the bytes of a package of this format.
struct SubstancePackageInput
{
  uint32_t uid;
  uint32_t type;
  const char* name;
  float value[4];   // integers as floats for the integer types
};
struct SubstancePackageOutput
{
  uint32_t uid;
  uint32_t kind;
  uint32_t widthLog2;
  uint32_t heightLog2;
  uint32_t inputA;   // input UIDs, 0 for none
  uint32_t inputB;
  float color[4];
};
// Writes into out (may be null to ask the size); answers the byte count.
size_t substanceWritePackage(const SubstancePackageInput* inputs, uint32_t inputCount, const SubstancePackageOutput* outputs, uint32_t outputCount, uint8_t* out);
