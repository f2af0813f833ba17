/*
 * Turns the kit's numeric values into what callers need: a readable text for a result and an
 * output channel count for a speaker mode. Both are plain switches with a default, so they accept
 * any number and keep no state.
 */
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
// The texts are string literals, valid for the whole run and not to be freed. A result code added
// without a case here gets the default text.
const char* GetErrorText(Result result)
{
  switch (result)
  {
    case kOK: return "No errors.";
    case kErrBadCommand: return "The call is not allowed for this kind of object.";
    case kErrChannelAlloc: return "No free channel could be allocated.";
    case kErrChannelStolen: return "The channel was taken by a more important sound.";
    case kErrFileBad: return "The file could not be read.";
    case kErrFileCouldNotSeek: return "The file does not allow this seek.";
    case kErrFileEOF: return "The end of the file was reached.";
    case kErrFileNotFound: return "The file was not found.";
    case kErrFormat: return "Unsupported or damaged sound data.";
    case kErrInitialization: return "The output could not be set up.";
    case kErrInitialized: return "Not allowed after the system was initialised.";
    case kErrInternal: return "An internal error occurred.";
    case kErrInvalidHandle: return "The handle is no longer valid (the channel stopped or the object was released).";
    case kErrInvalidParam: return "An invalid parameter was passed.";
    case kErrInvalidPosition: return "The position is outside the sound.";
    case kErrMemory: return "Not enough memory.";
    case kErrNeeds3D: return "The call needs a 3D sound.";
    case kErrNotReady: return "The data is not ready yet.";
    case kErrOutputInit: return "The output device could not be opened.";
    case kErrRecord: return "Recording failed.";
    case kErrUninitialized: return "The system is not initialised.";
    case kErrUnsupported: return "The operation is not supported.";
    default: return "Unknown error.";
  }
}

int SpeakerModeChannels(int mode)
{
  // The mode number is not the channel count: quad is 3 and gives 4, 7.1 is 6 and gives 8.
  switch (mode)
  {
    case kSpeakerModeMono: return 1;
    case kSpeakerModeQuad: return 4;
    case kSpeakerModeSurround: return 5;
    case kSpeakerMode5Point1: return 6;
    case kSpeakerMode7Point1: return 8;
    // Stereo, raw, the matrix mode and unknown numbers all end here, so the count is never zero.
    default: return 2;
  }
}
}
