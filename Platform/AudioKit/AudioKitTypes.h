#pragma once
// The sound kit's values: results, sound modes, types, formats, speaker modes,
// driver capabilities and time units. The numbers are the ones the engine's
// audio code and its stored data use; nothing here depends on a back end.

#include <cstdint>

namespace AudioKit
{
typedef int Result;
enum : Result
{
  kOK = 0,
  kErrBadCommand = 2,
  kErrChannelAlloc = 10,
  kErrChannelStolen = 11,
  kErrFileBad = 19,
  kErrFileCouldNotSeek = 20,
  kErrFileEOF = 22,
  kErrFileNotFound = 23,
  kErrFormat = 25,
  kErrInitialization = 31,
  kErrInitialized = 32,
  kErrInternal = 33,
  kErrInvalidHandle = 36,
  kErrInvalidParam = 37,
  kErrInvalidPosition = 38,
  kErrMemory = 43,
  kErrNeeds3D = 47,
  kErrNotReady = 54,
  kErrOutputInit = 60,
  kErrRecord = 70,
  kErrUninitialized = 79,
  kErrUnsupported = 80,
};

// A short text for every result (never null).
const char* GetErrorText(Result result);

typedef std::uint32_t Mode;
enum : Mode
{
  kModeDefault = 0x00000000,
  kModeLoopOff = 0x00000001,
  kModeLoopNormal = 0x00000002,
  kModeLoopBidi = 0x00000004,
  kMode2D = 0x00000008,
  kMode3D = 0x00000010,
  kModeHardware = 0x00000020,
  kModeSoftware = 0x00000040,
  kModeCreateStream = 0x00000080,
  kModeCreateSample = 0x00000100,
  kModeCreateCompressedSample = 0x00000200,
  kModeOpenUser = 0x00000400,
  kModeOpenMemory = 0x00000800,
  kModeOpenRaw = 0x00001000,
  kModeOpenOnly = 0x00002000,
  kModeAccurateTime = 0x00004000,
  kModeMPEGSearch = 0x00008000,
  kModeNonBlocking = 0x00010000,
  kModeUnique = 0x00020000,
  kMode3DHeadRelative = 0x00040000,
  kMode3DWorldRelative = 0x00080000,
  kMode3DLogRolloff = 0x00100000,
  kMode3DLinearRolloff = 0x00200000,
  kModeIgnoreTags = 0x02000000,
  kMode3DCustomRolloff = 0x04000000,
  kModeLowMem = 0x08000000,
  kModeOpenMemoryPoint = 0x10000000,
};

enum SoundType
{
  kSoundTypeUnknown = 0,
  kSoundTypeAIFF = 2,
  kSoundTypeGCADPCM = 9,
  kSoundTypeIT = 10,
  kSoundTypeMOD = 12,
  kSoundTypeMPEG = 13,
  kSoundTypeOggVorbis = 14,
  kSoundTypeRaw = 16,
  kSoundTypeS3M = 17,
  kSoundTypeUser = 19,
  kSoundTypeWAV = 20,
  kSoundTypeXM = 21,
  kSoundTypeXMA = 22,
};

enum SoundFormat
{
  kFormatNone = 0,
  kFormatPCM8 = 1,
  kFormatPCM16 = 2,
  kFormatPCM24 = 3,
  kFormatPCM32 = 4,
  kFormatPCMFloat = 5,
};
// Bytes per sample of a PCM format; 0 for anything else.
int BytesPerSample(int format);

enum SpeakerMode
{
  kSpeakerModeRaw = 0,
  kSpeakerModeMono = 1,
  kSpeakerModeStereo = 2,
  kSpeakerModeQuad = 3,
  kSpeakerModeSurround = 4,
  kSpeakerMode5Point1 = 5,
  kSpeakerMode7Point1 = 6,
  kSpeakerModeSRS5_1Matrix = 7,
  kSpeakerModeMax = 8,
};
// Output channels of a speaker mode (the matrix mode mixes to two).
int SpeakerModeChannels(int mode);

enum Caps : int
{
  kCapsNone = 0,
  kCapsHardware = 0x1,
  kCapsHardwareEmulated = 0x2,
  kCapsOutputMultichannel = 0x4,
  kCapsOutputFormatPCM8 = 0x8,
  kCapsOutputFormatPCM16 = 0x10,
  kCapsOutputFormatPCM24 = 0x20,
  kCapsOutputFormatPCM32 = 0x40,
  kCapsOutputFormatPCMFloat = 0x80,
};

enum OutputType
{
  kOutputAutodetect = 0,
  kOutputNoSound = 2,
  // Pulled block by block by its owner (tests, offline rendering).
  kOutputNoSoundNRT = 4,
};

enum TimeUnit
{
  kTimeUnitMS = 1,
  kTimeUnitPCM = 2,
  kTimeUnitPCMBytes = 4,
  kTimeUnitRawBytes = 8,
};

enum DelayType
{
  kDelayEndMS = 0,
  kDelayDSPClockStart = 1,
  kDelayDSPClockEnd = 2,
};

enum ChannelIndex
{
  kChannelFree = -1,
  kChannelReuse = -2,
};

enum SystemCallbackType
{
  kSystemCallbackDeviceListChanged = 0,
};

struct Vector
{
  float x = 0, y = 0, z = 0;
};

class Sound;
class Channel;
class System;

// File access the owner of a sound provides (downloads). The handle and the user
// data are the opener's.
typedef Result (*FileOpenCallback)(const char* name, int unicode, unsigned int* fileSize, void** handle, void** userData);
typedef Result (*FileCloseCallback)(void* handle, void* userData);
typedef Result (*FileReadCallback)(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void* userData);
typedef Result (*FileSeekCallback)(void* handle, unsigned int position, void* userData);
// Fills a user sound's bytes (in its format); called on the mixing thread for
// streams and on the creating thread for samples.
typedef Result (*PCMReadCallback)(Sound* sound, void* data, unsigned int dataLength);
typedef Result (*PCMSetPosCallback)(Sound* sound, int subsound, unsigned int position, unsigned int positionType);
typedef Result (*SystemCallback)(System* system, int type, void* data1, void* data2);
typedef float (*RolloffCallback)(Channel* channel, float distance);

// What a sound is made with besides its name or bytes.
struct CreateSoundExInfo
{
  int cbsize = sizeof(CreateSoundExInfo);
  unsigned int length = 0;             // bytes of memory data; bytes of a user sound
  unsigned int fileoffset = 0;
  int numchannels = 0;
  int defaultfrequency = 0;
  int format = kFormatNone;
  unsigned int decodebuffersize = 0;
  int suggestedsoundtype = kSoundTypeUnknown;
  PCMReadCallback pcmreadcallback = nullptr;
  PCMSetPosCallback pcmsetposcallback = nullptr;
  FileOpenCallback useropen = nullptr;
  FileCloseCallback userclose = nullptr;
  FileReadCallback userread = nullptr;
  FileSeekCallback userseek = nullptr;
  void* userdata = nullptr;
};

// The kit's built-in effects (a script DSP has type 0, kDSPTypeUnknown).
enum DSPType
{
  kDSPTypeUnknown = 0,
  kDSPTypeLowPass = 3,
  kDSPTypeHighPass = 5,
  kDSPTypeEcho = 6,
  kDSPTypeDistortion = 8,
  kDSPTypeChorus = 12,
  kDSPTypeSFXReverb = 17,
};

// A reverb's character, field for field as stored presets give it (levels in
// millibels, times in seconds, references in Hz, diffusion and density in percent).
struct ReverbProperties
{
  int Instance = 0;
  int Environment = 0;
  float EnvDiffusion = 1;
  int Room = -1000;
  int RoomHF = -100;
  int RoomLF = 0;
  float DecayTime = 1.49f;
  float DecayHFRatio = 0.83f;
  float DecayLFRatio = 1;
  int Reflections = -2602;
  float ReflectionsDelay = 0.007f;
  int Reverb = 200;
  float ReverbDelay = 0.011f;
  float ModulationTime = 0.25f;
  float ModulationDepth = 0;
  float HFReference = 5000;
  float LFReference = 250;
  float Diffusion = 100;
  float Density = 100;
  unsigned int Flags = 0x3F;
};

// A script DSP: the kit calls read with interleaved float blocks.
class DSP;
typedef Result (*DSPReadCallback)(DSP* dsp, const float* in, float* out, unsigned int length, int inChannels, int outChannels);
struct DSPDescription
{
  char name[32] = {};
  int channels = 0;
  DSPReadCallback read = nullptr;
  void* userdata = nullptr;
};
}
