/*
 * Creates sounds, groups, effects and reverbs, hands out voices, works out 3D levels and mixes it
 * all for an output device. The device opened by init pulls blocks through PullMix, and Mix builds
 * each one from the channels, their groups, the reverbs and the master chain. Mix holds the
 * recursive m_DSPLock for a whole block, so changes made under that lock land between two blocks.
 * Rate, speaker mode and buffer size can be set only before init, and sounds can be created and
 * played only after it. On release the device is closed first, then the objects are freed, and
 * last the system deletes itself.
 */
#include "Platform/AudioKit/System.h"
#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioKit
{
namespace
{
  // The pool of voices; the mixer mixes at most init's channel count of them.
  const int kVirtualVoices = 1024;
  // A decoded sample larger than this is refused (a module or header can claim hours).
  const std::uint64_t kMaxSampleBytes = std::uint64_t(512) << 20;

  // A user sound's frames come from its read callback; a seek tells its set-position callback.
  class UserSoundDecoder : public Decoder
  {
  public:
    // The sound pointer is kept to be passed to the callbacks. createSound stores this decoder
    // inside that same sound, so the pointer lasts as long as the decoder does.
    UserSoundDecoder(Sound* sound, PCMReadCallback read, PCMSetPosCallback setPos, const DecodedInfo& info)
      : m_Sound(sound), m_Read(read), m_SetPos(setPos)
    {
      m_Info = info;
    }
    Result Read(float* out, std::uint32_t frames, std::uint32_t* framesRead) override
    {
      std::size_t frameBytes = std::size_t(BytesPerSample(m_Info.format)) * m_Info.channels;
      // The bytes are zeroed for each call, so what the callback leaves unwritten is silence, and
      // without a callback the whole block is silent. The request is then reported as filled in
      // full: this decoder never signals an end by itself.
      m_Bytes.assign(frames * frameBytes, 0);
      if (m_Read != nullptr)
        m_Read(m_Sound, m_Bytes.data(), unsigned(m_Bytes.size()));
      PCMToFloats(m_Bytes.data(), m_Info.format, std::size_t(frames) * m_Info.channels, out);
      *framesRead = frames;
      return kOK;
    }
    Result Seek(std::uint64_t frame) override
    {
      if (m_SetPos != nullptr)
        m_SetPos(m_Sound, 0, unsigned(frame), kTimeUnitPCM);
      return kOK;
    }

  private:
    Sound* m_Sound;
    PCMReadCallback m_Read;
    PCMSetPosCallback m_SetPos;
    std::vector<std::uint8_t> m_Bytes;
  };

  void CopyName(const std::string& from, char* name, int length)
  {
    if (name == nullptr || length <= 0)
      return;
    // Leaves room for the terminator: with a length of 5, "No sound" is cut to "No s".
    std::size_t n = std::min<std::size_t>(from.size(), std::size_t(length - 1));
    std::memcpy(name, from.data(), n);
    name[n] = 0;
  }
}

Result System_Create(System** system, AudioBackend* backend)
{
  if (system == nullptr)
    return kErrInvalidParam;
  System* made = new System();
  made->m_Backend = backend != nullptr ? backend : GetDefaultAudioBackend();
  // The master group is not put in m_Groups. The destructor deletes it, and Mix treats it as the
  // output block itself, with no buffer of its own.
  made->m_Master = new ChannelGroup();
  made->m_Master->m_System = made;
  made->m_Master->m_IsMaster = true;
  made->m_Master->m_Name = "master";
  *system = made;
  return kOK;
}

System::~System()
{
  delete m_Master;
}

Result System::release()
{
  // Closing first means no device pulls a block while the objects go away. The loops below walk
  // copies, because releasing a sound or a reverb erases its entry from the live list and would
  // upset a loop over that list.
  close();
  for (Sound* sound : std::vector<Sound*>(m_Sounds))
    sound->release();
  for (ChannelGroup* group : std::vector<ChannelGroup*>(m_Groups))
    group->release();
  for (DSP* dsp : std::vector<DSP*>(m_Master->m_DSPs))
    dsp->release();
  for (Reverb* reverb : std::vector<Reverb*>(m_Reverbs))
    reverb->release();
  delete this;
  return kOK;
}

Result System::setOutput(int output)
{
  if (m_Initialized)
    return kErrInitialized;
  if (output != kOutputAutodetect && output != kOutputNoSound && output != kOutputNoSoundNRT)
    return kErrInvalidParam;
  m_OutputType = output;
  return kOK;
}

Result System::getOutput(int* output) { *output = m_OutputType; return kOK; }

Result System::getNumDrivers(int* count)
{
  *count = 0;
  // The silent and offline outputs count as one driver with id 0, whatever the backend has.
  // getDriverInfo and getDriverCaps accept only that id for them.
  if (m_OutputType == kOutputNoSound || m_OutputType == kOutputNoSoundNRT)
    *count = 1;
  else if (m_Backend != nullptr)
    *count = std::max(0, m_Backend->GetNumOutputDrivers());
  return kOK;
}

Result System::getDriverInfo(int id, char* name, int nameLength, void*)
{
  if (m_OutputType == kOutputNoSound || m_OutputType == kOutputNoSoundNRT)
  {
    CopyName(m_OutputType == kOutputNoSound ? "No sound" : "Offline", name, nameLength);
    return id == 0 ? kOK : kErrInvalidParam;
  }
  DriverInfo info;
  if (m_Backend == nullptr || !m_Backend->GetOutputDriverInfo(id, info))
    return kErrInvalidParam;
  CopyName(info.name, name, nameLength);
  return kOK;
}

Result System::getDriverCaps(int id, int* caps, int* minFrequency, int* maxFrequency, int* speakerMode)
{
  DriverInfo info;
  // These caps are the answer for the silent and offline outputs; otherwise the backend is asked
  // to fill in the driver's own.
  info.caps = kCapsOutputFormatPCM16 | kCapsOutputFormatPCMFloat;
  if (m_OutputType == kOutputAutodetect)
  {
    if (m_Backend == nullptr || !m_Backend->GetOutputDriverInfo(id, info))
      return kErrInvalidParam;
  }
  else if (id != 0)
    return kErrInvalidParam;
  if (caps) *caps = info.caps;
  if (minFrequency) *minFrequency = info.minFrequency;
  if (maxFrequency) *maxFrequency = info.maxFrequency;
  if (speakerMode) *speakerMode = info.speakerMode;
  return kOK;
}

Result System::setDriver(int driver)
{
  int count = 0;
  getNumDrivers(&count);
  // Driver 0 is accepted even when there are none, as init then falls back to the silent output.
  // With three drivers the range is 0 to 2.
  if (driver < 0 || driver >= std::max(count, 1))
    return kErrInvalidParam;
  m_Driver = driver;
  return kOK;
}

Result System::getDriver(int* driver) { *driver = m_Driver; return kOK; }

Result System::setSpeakerMode(int mode)
{
  if (m_Initialized)
    return kErrInitialized;
  if (mode < 0 || mode >= kSpeakerModeMax)
    return kErrInvalidParam;
  m_SpeakerMode = mode;
  // This replaces the channel count as well, so a setSoftwareFormat call that asks for its own
  // count has to come after this one.
  m_OutputChannels = SpeakerModeChannels(mode);
  return kOK;
}

Result System::getSpeakerMode(int* mode) { *mode = m_SpeakerMode; return kOK; }

Result System::setSoftwareFormat(int rate, int, int outputChannels, int maxInputChannels, int)
{
  if (m_Initialized)
    return kErrInitialized;
  if (rate < 8000 || rate > 192000 || maxInputChannels < 0 || maxInputChannels > 16 || outputChannels < 0 || outputChannels > 8)
    return kErrInvalidParam;
  m_Rate = rate;
  // Zero keeps the count set earlier, for outputs here and for inputs below.
  if (outputChannels != 0)
    m_OutputChannels = outputChannels;
  if (maxInputChannels != 0)
    m_MaxInputChannels = maxInputChannels;
  return kOK;
}

Result System::getSoftwareFormat(int* rate, int* format, int* outputChannels, int* maxInputChannels, int* resampler, int* bits)
{
  if (rate) *rate = m_Rate;
  if (format) *format = kFormatPCMFloat;
  if (outputChannels) *outputChannels = m_OutputChannels;
  if (maxInputChannels) *maxInputChannels = m_MaxInputChannels;
  // Format, resampler and bits are fixed answers: the mix is in 32-bit floats whatever was asked
  // for in setSoftwareFormat.
  if (resampler) *resampler = 1;   // linear
  if (bits) *bits = 32;
  return kOK;
}

Result System::setDSPBufferSize(unsigned int length, int count)
{
  if (m_Initialized)
    return kErrInitialized;
  if (length < 64 || length > 16384 || count < 2 || count > 16)
    return kErrInvalidParam;
  m_DSPBufferLength = length;
  m_DSPBufferCount = count;
  return kOK;
}

Result System::getDSPBufferSize(unsigned int* length, int* count)
{
  if (length) *length = m_DSPBufferLength;
  if (count) *count = m_DSPBufferCount;
  return kOK;
}

Result System::setStreamBufferSize(unsigned int size, int timeUnit)
{
  if (size == 0 || (timeUnit != kTimeUnitRawBytes && timeUnit != kTimeUnitPCMBytes && timeUnit != kTimeUnitMS && timeUnit != kTimeUnitPCM))
    return kErrInvalidParam;
  m_StreamBufferSize = size;
  m_StreamBufferUnit = timeUnit;
  return kOK;
}

Result System::getStreamBufferSize(unsigned int* size, int* timeUnit)
{
  if (size) *size = m_StreamBufferSize;
  if (timeUnit) *timeUnit = m_StreamBufferUnit;
  return kOK;
}

Result System::init(int maxChannels, unsigned int, void*)
{
  if (m_Initialized)
    return kErrInitialized;
  if (maxChannels <= 0 || maxChannels > 4093)
    return kErrInvalidParam;
  m_MaxChannels = maxChannels;
  {
    std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
    m_Channels.clear();
    m_FreeChannels.clear();
    // All voices are made up front, and playing a sound only takes one from the free list.
    // maxChannels does not size this pool; it limits how many voices Mix makes audible at once.
    // With 32, up to 1024 sounds can be playing while 32 are heard.
    for (int i = 0; i < kVirtualVoices; ++i)
    {
      m_Channels.emplace_back(new Channel());
      m_Channels.back()->m_System = this;
      m_FreeChannels.push_back(m_Channels.back().get());
    }
    m_Clock = 0;
  }
  int drivers = 0;
  getNumDrivers(&drivers);
  std::string error;
  if (m_OutputType == kOutputNoSoundNRT)
  {
    // m_Device owns the output and m_Offline is a plain pointer to the same object, so the two
    // have to be cleared together.
    auto offline = std::make_unique<OfflineOutput>();
    m_Offline = offline.get();
    m_Device = std::move(offline);
  }
  else if (m_OutputType == kOutputNoSound || drivers == 0)
    m_Device = std::make_unique<NoSoundOutput>();
  else
  {
    m_Device = m_Backend->CreateOutput(m_Driver);
    if (m_Device == nullptr)
      return kErrOutputInit;
  }
  m_Initialized = true;
  // Once open, the device may call PullMix from its own thread, so the voices and the clock are
  // prepared before this. A failed open clears the flag and the device again, which lets the
  // caller change settings and call init once more.
  if (!m_Device->Open(m_Rate, m_OutputChannels, m_DSPBufferLength, &PullMix, this, error))
  {
    m_Initialized = false;
    m_Device.reset();
    m_Offline = nullptr;
    return kErrOutputInit;
  }
  return kOK;
}

Result System::close()
{
  if (!m_Initialized)
    return kOK;
  // The device is closed before the lock is taken. Mix needs the same lock, so a device that waits
  // in Close for its last callback to return would wait forever if the lock were held here.
  if (m_Device != nullptr)
    m_Device->Close();
  m_Device.reset();
  m_Offline = nullptr;
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  for (auto& recording : m_Recordings)
    if (recording->device)
      recording->device->Close();
  m_Recordings.clear();
  // Voices in use are released while the pool still exists. m_Channels owns the voices and
  // m_FreeChannels only points at them, so no entry may stay in the free list once the pool is
  // gone.
  for (auto& channel : m_Channels)
    if (channel->m_InUse)
      channel->Release();
  m_FreeChannels.clear();
  m_Channels.clear();
  m_FreeChannels.clear();
  m_Initialized = false;
  return kOK;
}

Result System::update()
{
  if (!m_Initialized)
    return kErrUninitialized;
  {
    // The lock ends with this block, so the callback further down runs without it and a slow one
    // does not hold up the mixer.
    std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
    PumpRecording();
    Update3DAll();
  }
  // A device came or went: the owner is told on its own thread.
  int drivers = m_Backend != nullptr ? m_Backend->GetNumOutputDrivers() : 0;
  // A negative known count means there is nothing to compare with yet, so the count is just
  // stored. Inside the branch it is stored before the callback runs; a callback that calls update
  // itself is not told of the same change twice.
  if (m_KnownDriverCount >= 0 && drivers != m_KnownDriverCount && m_Callback != nullptr)
  {
    m_KnownDriverCount = drivers;
    return m_Callback(this, kSystemCallbackDeviceListChanged, nullptr, nullptr);
  }
  m_KnownDriverCount = drivers;
  return kOK;
}

Result System::setCallback(SystemCallback callback) { m_Callback = callback; return kOK; }
Result System::set3DRolloffCallback(RolloffCallback callback) { m_RolloffCallback = callback; return kOK; }

Result System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale)
{
  // The tests are written as negations so that NaN, which fails every comparison, is refused too.
  if (!(distanceFactor > 0) || !(dopplerScale >= 0) || !(rolloffScale >= 0))
    return kErrInvalidParam;
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  m_DopplerScale = dopplerScale;
  m_DistanceFactor = distanceFactor;
  m_RolloffScale = rolloffScale;
  Update3DAll();
  return kOK;
}

Result System::get3DSettings(float* dopplerScale, float* distanceFactor, float* rolloffScale)
{
  if (dopplerScale) *dopplerScale = m_DopplerScale;
  if (distanceFactor) *distanceFactor = m_DistanceFactor;
  if (rolloffScale) *rolloffScale = m_RolloffScale;
  return kOK;
}

Result System::set3DListenerAttributes(int listener, const Vector* position, const Vector* velocity, const Vector* forward, const Vector* up)
{
  // There is one listener, with index 0. Null vectors leave the matching attribute as it was.
  if (listener != 0)
    return kErrInvalidParam;
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  if (position) m_ListenerPosition = *position;
  if (velocity) m_ListenerVelocity = *velocity;
  if (forward) m_ListenerForward = *forward;
  if (up) m_ListenerUp = *up;
  Update3DAll();
  return kOK;
}

namespace
{
  float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  Vector Sub(const Vector& a, const Vector& b) { Vector v; v.x = a.x - b.x; v.y = a.y - b.y; v.z = a.z - b.z; return v; }
  Vector Cross(const Vector& a, const Vector& b)
  {
    Vector v;
    v.x = a.y * b.z - a.z * b.y;
    v.y = a.z * b.x - a.x * b.z;
    v.z = a.x * b.y - a.y * b.x;
    return v;
  }
  const float kSpeedOfSound = 340.0f;
}

// Works out the channel's 3D gain, pan and pitch and stores them in the channel until the next
// call. A channel that is free or not 3D gets neutral gain and pitch and its plain 2D pan. The
// lock is recursive, so callers that already hold it can come in here.
void System::Update3D(Channel* channel)
{
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  if (!channel->m_InUse || !(channel->m_Mode & kMode3D))
  {
    channel->m_Gain3D = channel->m_Pitch3D = 1;
    channel->m_Pan3D = channel->m_Pan;
    return;
  }
  Vector toSource = Sub(channel->m_Position3D, m_ListenerPosition);
  float distance = std::sqrt(Dot(toSource, toSource));
  // A position that overflows or holds NaN is treated as being at the listener: the pan and
  // Doppler steps are then skipped, and the built-in rolloff gives full gain.
  if (!std::isfinite(distance))
    distance = 0;
  float gain;
  if ((channel->m_Mode & kMode3DCustomRolloff) && m_RolloffCallback != nullptr)
  {
    gain = m_RolloffCallback(channel, distance);
    gain = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
  }
  else
  {
    // Inverse rolloff: full gain up to the minimum distance, then minimum divided by distance,
    // with no further drop past the maximum. With minimum 2, maximum 50 and scale 1, distance 10
    // gives 2/10 = 0.2, and 50 or more gives 0.04. A rolloff scale of 0.5 counts only half the way
    // past the minimum: at 10 that is 2 + 4 = 6, so the gain is 0.33.
    float d = std::clamp(distance, channel->m_MinDistance, std::max(channel->m_MinDistance, channel->m_MaxDistance));
    float scaled = channel->m_MinDistance + (d - channel->m_MinDistance) * m_RolloffScale;
    gain = scaled > 0 ? std::min(1.0f, channel->m_MinDistance / scaled) : 1.0f;
  }
  // Cone: full inside the inner angle, outsideVolume past the outer one.
  if (channel->m_ConeInside < 360 || channel->m_ConeOutside < 360)
  {
    float length = std::sqrt(Dot(channel->m_ConeOrientation, channel->m_ConeOrientation));
    if (length > 1e-6f && distance > 1e-6f)
    {
      // The minus sign turns toSource round, so the angle is measured at the source between its
      // orientation and the listener. It is doubled because cone angles are full widths: a
      // listener 45 degrees off the axis is on the edge of a 90-degree cone. Between the two cones
      // the volume goes in a straight line: with inside 90, outside 180 and outside volume 0.5, an
      // angle of 135 gives 1 - 0.5 * 45/90 = 0.75.
      float cosine = -Dot(channel->m_ConeOrientation, toSource) / (length * distance);
      float angle = 2 * std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 57.2957795f;
      float cone = 1;
      if (angle >= channel->m_ConeOutside)
        cone = channel->m_ConeOutsideVolume;
      else if (angle > channel->m_ConeInside)
        cone = 1 + (channel->m_ConeOutsideVolume - 1) * (angle - channel->m_ConeInside) / (channel->m_ConeOutside - channel->m_ConeInside);
      gain *= cone;
    }
  }
  channel->m_Gain3D = gain;
  // Pan from the listener's right axis (left-handed: right = up x forward),
  // narrowed by the spread, blended with the 2D pan by the pan level.
  float pan3D = 0;
  Vector right = Cross(m_ListenerUp, m_ListenerForward);
  float rightLength = std::sqrt(Dot(right, right));
  // No direction can be told when the source is on the listener, or when up and forward are
  // parallel and their cross product vanishes. The 3D pan then stays in the centre, and no
  // division by 0 happens.
  if (distance > 1e-6f && rightLength > 1e-6f)
    pan3D = std::clamp(Dot(toSource, right) / (distance * rightLength), -1.0f, 1.0f);
  // A spread of 90 halves the pan, and 180 or more centres it. The pan level then chooses between
  // the two pans: 0 leaves only the 2D pan, 1 only the 3D one.
  pan3D *= std::max(0.0f, 1.0f - channel->m_Spread / 180.0f);
  channel->m_Pan3D = std::clamp(channel->m_Pan * (1 - channel->m_PanLevel) + pan3D * channel->m_PanLevel, -1.0f, 1.0f);
  // Doppler along the line from the listener to the source.
  float pitch = 1;
  float scale = m_DopplerScale * channel->m_DopplerLevel;
  if (scale > 0 && distance > 1e-6f)
  {
    // Only the part of each velocity along the line to the source counts. A listener moving
    // towards the source at 34, with the speed of sound at 340, gives 374/340 = 1.1. A source
    // moving away at 34 gives 340/374 = 0.91.
    float towardsSource = Dot(m_ListenerVelocity, toSource) / distance * scale;
    float awayFromListener = Dot(channel->m_Velocity3D, toSource) / distance * scale;
    float c = kSpeedOfSound * m_DistanceFactor;
    float numerator = std::max(c + towardsSource, 0.0f);
    // A source coming in at the speed of sound or faster would make this 0 or negative. The floor
    // of a tenth of c keeps the ratio positive, and the clamp below keeps it between 0.1 and 10.
    float denominator = std::max(c + awayFromListener, c * 0.1f);
    pitch = std::clamp(numerator / denominator, 0.1f, 10.0f);
    if (!std::isfinite(pitch))
      pitch = 1;
  }
  channel->m_Pitch3D = pitch;
}

// With distances 10 and 30, a listener at 15 gets (30 - 15) / 20 = 0.75. If both distances are
// equal the middle case cannot occur, so there is no division by 0. Both callers, Update3DAll and
// Reverb::set3DAttributes, hold the DSP lock.
void System::UpdateReverbLevel(Reverb* reverb)
{
  Vector d = Sub(reverb->m_Position, m_ListenerPosition);
  float distance = std::sqrt(Dot(d, d));
  float level = 0;
  if (distance <= reverb->m_MinDistance)
    level = 1;
  else if (distance < reverb->m_MaxDistance)
    level = (reverb->m_MaxDistance - distance) / (reverb->m_MaxDistance - reverb->m_MinDistance);
  reverb->m_Level = std::isfinite(level) ? level : 0.0f;
}

void System::Update3DAll()
{
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  for (auto& channel : m_Channels)
    if (channel->m_InUse)
      Update3D(channel.get());
  for (Reverb* reverb : m_Reverbs)
    UpdateReverbLevel(reverb);
}

// Picks the byte source from the mode and exinfo (memory, user callbacks or disk, in that order)
// and builds a decoder on it. When bytes is given, the whole file is first read into it and the
// decoder runs on that copy, so the vector must keep its buffer for as long as the decoder reads.
Result System::OpenSoundFile(const char* nameOrData, Mode mode, const CreateSoundExInfo* exinfo, std::unique_ptr<Decoder>& decoder,
                             std::vector<std::uint8_t>* bytes)
{
  std::unique_ptr<KitFile> file;
  if (mode & (kModeOpenMemory | kModeOpenMemoryPoint))
  {
    if (exinfo == nullptr || nameOrData == nullptr || exinfo->length == 0)
      return kErrInvalidParam;
    // A stream keeps reading after creation: it reads its own copy unless told to point.
    bool borrow = (mode & kModeOpenMemoryPoint) != 0 || !(mode & kModeCreateStream);
    file = std::make_unique<MemoryFile>(nameOrData, exinfo->length, borrow);
  }
  else if (exinfo != nullptr && exinfo->useropen != nullptr)
  {
    if (Result result = CallbackFile::Open(nameOrData, *exinfo, file); result != kOK)
      return result;
  }
  else
  {
    if (nameOrData == nullptr)
      return kErrInvalidParam;
    if (Result result = DiskFile::Open(nameOrData, exinfo ? exinfo->fileoffset : 0, exinfo ? exinfo->length : 0, file); result != kOK)
      return result;
  }
  if (bytes != nullptr)
  {
    // A compressed sample keeps the file's bytes and decodes them per channel.
    if (Result result = file->ReadAll(*bytes); result != kOK)
      return result;
    file = std::make_unique<MemoryFile>(bytes->data(), bytes->size(), true);
  }
  int type = exinfo != nullptr ? exinfo->suggestedsoundtype : kSoundTypeUnknown;
  RawLayout raw;
  if ((mode & kModeOpenRaw) || type == kSoundTypeRaw)
  {
    type = kSoundTypeRaw;
    if (exinfo != nullptr)
    {
      // Raw data has no header to ask, so fields left unset fall back to 16-bit, mono and 44100
      // Hz.
      raw.format = exinfo->format != kFormatNone ? exinfo->format : kFormatPCM16;
      raw.channels = exinfo->numchannels > 0 ? exinfo->numchannels : 1;
      raw.frequency = exinfo->defaultfrequency > 0 ? exinfo->defaultfrequency : 44100;
    }
  }
  if (type == kSoundTypeXMA || (type != kSoundTypeUnknown && type != kSoundTypeWAV && type != kSoundTypeRaw && type != kSoundTypeOggVorbis &&
                                type != kSoundTypeMPEG && type != kSoundTypeIT && type != kSoundTypeXM && type != kSoundTypeS3M &&
                                type != kSoundTypeMOD))
    return kErrFormat;
  return OpenDecoder(std::move(file), type, raw, decoder);
}

// Builds a sound along one of four paths: user-filled, stream, compressed sample or decoded
// sample. Until the last step it belongs to a unique_ptr and is not in m_Sounds, so an early
// return simply deletes it and leaves *sound null. Decoding runs without the DSP lock, so a long
// load does not stop the mixer.
Result System::createSound(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
  if (sound == nullptr)
    return kErrInvalidParam;
  *sound = nullptr;
  if (!m_Initialized)
    return kErrUninitialized;
  auto made = std::unique_ptr<Sound>(new Sound());
  made->m_System = this;
  made->m_Mode = mode;
  // A mode that names no loop direction is marked as not looping, and one that is not 3D as 2D, so
  // getMode reports a definite choice for both.
  if (!(mode & (kModeLoopNormal | kModeLoopBidi)))
    made->m_Mode |= kModeLoopOff;
  if (!(mode & kMode3D))
    made->m_Mode |= kMode2D;
  if (exinfo != nullptr)
    made->m_UserData = exinfo->userdata;

  if (mode & kModeOpenUser)
  {
    if (exinfo == nullptr || exinfo->numchannels < 1 || exinfo->numchannels > 16 || exinfo->defaultfrequency <= 0 ||
        BytesPerSample(exinfo->format) == 0)
      return kErrInvalidParam;
    DecodedInfo info;
    info.type = kSoundTypeUser;
    info.format = exinfo->format;
    info.channels = exinfo->numchannels;
    info.frequency = exinfo->defaultfrequency;
    info.bits = BytesPerSample(exinfo->format) * 8;
    std::uint64_t frameBytes = std::uint64_t(BytesPerSample(info.format)) * info.channels;
    // A length of all ones means open-ended and is stored as 0 frames. A stream may have that, but
    // a sample is refused below because its memory has to be sized now.
    info.lengthFrames = exinfo->length == 0xFFFFFFFFu ? 0 : exinfo->length / frameBytes;
    made->m_Info = info;
    made->m_PCMRead = exinfo->pcmreadcallback;
    made->m_PCMSetPos = exinfo->pcmsetposcallback;
    made->m_Name = nameOrData != nullptr ? nameOrData : "";
    if (mode & kModeCreateStream)
    {
      made->m_Kind = Sound::kStream;
      made->m_Decoder = std::make_unique<UserSoundDecoder>(made.get(), exinfo->pcmreadcallback, exinfo->pcmsetposcallback, info);
    }
    else
    {
      if (info.lengthFrames == 0)
        return kErrInvalidParam;
      if (info.lengthFrames * frameBytes > kMaxSampleBytes)
        return kErrMemory;
      made->m_Kind = Sound::kSample;
      made->m_Data.assign(std::size_t(info.lengthFrames * frameBytes), 0);
      if (made->m_PCMRead != nullptr)
      {
        // Filled once now, in blocks no larger than the callback's usual ones.
        const std::size_t block = 16384 - 16384 % frameBytes;
        for (std::size_t at = 0; at < made->m_Data.size(); at += block)
          made->m_PCMRead(made.get(), made->m_Data.data() + at, unsigned(std::min(block, made->m_Data.size() - at)));
      }
    }
  }
  else
  {
    bool stream = (mode & kModeCreateStream) != 0;
    // Streaming wins if both flags are set.
    bool compressed = !stream && (mode & kModeCreateCompressedSample) != 0;
    std::unique_ptr<Decoder> decoder;
    std::vector<std::uint8_t> encoded;
    if (Result result = OpenSoundFile(nameOrData, mode, exinfo, decoder, compressed ? &encoded : nullptr); result != kOK)
      return result;
    made->m_Info = decoder->GetInfo();
    // Only a sound opened by path takes its name from here; in the other cases the pointer may be
    // data or a handle and not text.
    if (nameOrData != nullptr && !(mode & (kModeOpenMemory | kModeOpenMemoryPoint)) && !(exinfo && exinfo->useropen))
      made->m_Name = nameOrData;
    if (stream)
    {
      made->m_Kind = Sound::kStream;
      made->m_Decoder = std::move(decoder);
    }
    else if (compressed && made->m_Info.type != kSoundTypeWAV && made->m_Info.type != kSoundTypeRaw)
    {
      // WAV and raw files do not come here even when a compressed sample was asked for, as they
      // are already PCM; they go on to the sample branch.
      made->m_Kind = Sound::kCompressed;
      if (made->m_Info.lengthFrames == 0)
        return kErrFormat;
      // Moving the vector hands over its buffer without copying, so the bytes the decoder points
      // at stay where they are.
      made->m_Data = std::move(encoded);
    }
    else
    {
      // A sample: PCM files keep their own format, decoded ones become 16-bit.
      made->m_Kind = Sound::kSample;
      std::uint64_t frames = made->m_Info.lengthFrames;
      const std::uint32_t chunk = 4096;
      std::vector<float> floats(std::size_t(chunk) * made->m_Info.channels);
      bool native = made->m_Info.type == kSoundTypeWAV || made->m_Info.type == kSoundTypeRaw;
      if (!native)
        made->m_Info.format = kFormatPCM16;
      // Taken after the switch to 16-bit, because the buffer is sized for the stored format and
      // not for the one the decoder reported.
      std::uint64_t frameBytes = made->GetFrameBytes();
      if (frames * frameBytes > kMaxSampleBytes)
        return kErrMemory;
      // Never trust a header's length for the allocation: grow as frames arrive.
      std::uint64_t done = 0;
      for (;;)
      {
        // The test assumes a full chunk before each resize, so the buffer cannot grow past the
        // limit even when the header gave no length.
        if ((done + chunk) * frameBytes > kMaxSampleBytes)
          return kErrMemory;
        std::uint32_t want = chunk;
        // A length of 0 means unknown: full chunks are then asked for until one comes back short.
        // With 10000 frames known, the requests are 4096, 4096 and 1808, and the next one is 0 and
        // ends the loop.
        if (frames != 0)
          want = std::uint32_t(std::min<std::uint64_t>(chunk, frames - done));
        if (want == 0)
          break;
        std::uint32_t got = 0;
        made->m_Data.resize(std::size_t((done + want) * frameBytes));
        std::uint8_t* at = made->m_Data.data() + std::size_t(done * frameBytes);
        if (native)
        {
          if (!decoder->ReadNative(at, want, &got))
            return kErrFileBad;
        }
        else
        {
          decoder->Read(floats.data(), want, &got);
          FloatsToPCM(floats.data(), std::size_t(got) * made->m_Info.channels, kFormatPCM16, at);
        }
        done += got;
        if (got < want)
          break;
      }
      // The last chunk may have come back short, so the unused tail is cut and the length becomes
      // what was really decoded, whatever the header claimed.
      made->m_Data.resize(std::size_t(done * frameBytes));
      made->m_Info.lengthFrames = done;
      if (done == 0)
        return kErrFormat;
    }
  }
  made->m_DefaultFrequency = float(made->m_Info.frequency);
  // The lock is needed just for the list. From here on the system frees the sound in release,
  // unless the caller releases it first.
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  *sound = made.release();
  m_Sounds.push_back(*sound);
  return kOK;
}

Result System::createStream(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
  return createSound(nameOrData, mode | kModeCreateStream, exinfo, sound);
}

Result System::playSound(int, Sound* sound, bool paused, Channel** channel)
{
  if (channel != nullptr)
    *channel = nullptr;
  if (sound == nullptr)
    return kErrInvalidParam;
  if (!m_Initialized)
    return kErrUninitialized;
  // Held until the voice has its group, pause state and 3D values. Otherwise Mix could run in
  // between and play a block of a sound that was meant to start paused, or with levels left from
  // the voice's last use.
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  // A stream plays on one channel: playing it again restarts it there.
  if (sound->m_Kind == Sound::kStream && sound->m_StreamChannel != nullptr)
    sound->m_StreamChannel->Release();
  Channel* voice = TakeVoice(sound->m_DefaultPriority);
  if (voice == nullptr)
    return kErrChannelAlloc;
  // The growing play order tells older voices from newer ones when priorities are equal, both in
  // TakeVoice and in Mix.
  voice->Start(this, sound, ++m_PlayOrder);
  voice->m_Group = m_Master;
  voice->m_Paused = paused;
  Update3D(voice);
  if (channel != nullptr)
    *channel = voice;
  return kOK;
}

// Returns a voice that is no longer in the free list, or null; the caller must hold the lock and
// start it. A larger priority number means less important. If 128 is asked for and the least
// important voice has 200, or also 128, that voice is stolen; if it has 100, the request fails.
Channel* System::TakeVoice(int priority)
{
  Channel* voice = nullptr;
  if (!m_FreeChannels.empty())
  {
    voice = m_FreeChannels.front();
    m_FreeChannels.pop_front();
    return voice;
  }
  // Every voice is busy: the least important one (the oldest among equals) is taken.
  for (auto& candidate : m_Channels)
    if (voice == nullptr || candidate->m_Priority > voice->m_Priority ||
        (candidate->m_Priority == voice->m_Priority && candidate->m_Order < voice->m_Order))
      voice = candidate.get();
  if (voice == nullptr || voice->m_Priority < priority)
    return nullptr;
  voice->Release();
  // The free list was empty, so the entry at its back is the voice that Release has just returned.
  // It is removed because that voice is about to be used again.
  m_FreeChannels.pop_back();
  return voice;
}

Result System::playDSP(int, DSP* dsp, bool paused, Channel** channel)
{
  if (channel != nullptr)
    *channel = nullptr;
  if (dsp == nullptr)
    return kErrInvalidParam;
  if (!m_Initialized)
    return kErrUninitialized;
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  // A DSP brings no priority to ask with, so 128 is used, the value a sound starts with.
  Channel* voice = TakeVoice(128);
  if (voice == nullptr)
    return kErrChannelAlloc;
  // The generator starts at the mixer's own rate, as there is no sound to take a frequency from.
  voice->StartGenerator(dsp, float(m_Rate), ++m_PlayOrder);
  voice->m_Group = m_Master;
  voice->m_Paused = paused;
  Update3D(voice);
  if (channel != nullptr)
    *channel = voice;
  return kOK;
}

Result System::createChannelGroup(const char* name, ChannelGroup** group)
{
  ChannelGroup* made = new ChannelGroup();
  made->m_System = this;
  made->m_Name = name != nullptr ? name : "";
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  // New groups hang directly under the master.
  made->m_Parent = m_Master;
  m_Groups.push_back(made);
  *group = made;
  return kOK;
}

void System::ReleaseGroup(ChannelGroup* group)
{
  // Channels, child groups and DSPs each hold a pointer to the group, so all of them are
  // redirected before the delete. The lock keeps Mix from following a pointer halfway through. The
  // DSPs are only detached, not deleted.
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  // Its channels and groups move up to its parent.
  for (auto& channel : m_Channels)
    if (channel->m_Group == group)
      channel->m_Group = group->m_Parent;
  for (ChannelGroup* other : m_Groups)
    if (other->m_Parent == group)
      other->m_Parent = group->m_Parent;
  for (DSP* dsp : group->m_DSPs)
    dsp->m_Owner = nullptr;
  m_Groups.erase(std::remove(m_Groups.begin(), m_Groups.end(), group), m_Groups.end());
  delete group;
}

Result System::getMasterChannelGroup(ChannelGroup** group)
{
  *group = m_Master;
  return kOK;
}

Result System::createDSP(const DSPDescription* description, DSP** dsp)
{
  if (description == nullptr || dsp == nullptr)
    return kErrInvalidParam;
  // The new DSP is in no chain yet, so the mixer cannot reach it and no lock is needed.
  DSP* made = new DSP();
  made->m_System = this;
  made->m_Description = *description;
  *dsp = made;
  return kOK;
}

Result System::createDSPByType(int type, DSP** dsp)
{
  if (dsp == nullptr)
    return kErrInvalidParam;
  *dsp = nullptr;
  // The effect is made first, so an unsupported type fails before a DSP exists and leaves *dsp
  // null.
  std::unique_ptr<Effect> effect = MakeEffect(type);
  if (effect == nullptr)
    return kErrUnsupported;
  DSP* made = new DSP();
  made->m_System = this;
  made->m_Type = type;
  made->m_Effect = std::move(effect);
  *dsp = made;
  return kOK;
}

Result System::addDSP(DSP* dsp)
{
  return m_Master->addDSP(dsp);
}

void System::RemoveDSP(DSP* dsp)
{
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  // A DSP without an owner is in no chain, so calling this for it, or calling it twice, does
  // nothing.
  if (dsp->m_Owner != nullptr)
  {
    std::vector<DSP*>& chain = dsp->m_Owner->m_DSPs;
    chain.erase(std::remove(chain.begin(), chain.end(), dsp), chain.end());
  }
  dsp->m_Owner = nullptr;
}

Result System::createReverb(Reverb** reverb)
{
  if (reverb == nullptr)
    return kErrInvalidParam;
  Reverb* made = new Reverb();
  made->m_System = this;
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  m_Reverbs.push_back(made);
  *reverb = made;
  return kOK;
}

void System::ReleaseReverb(Reverb* reverb)
{
  // Erase and delete happen under one lock, so Mix cannot be running this reverb while it is
  // freed.
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  m_Reverbs.erase(std::remove(m_Reverbs.begin(), m_Reverbs.end(), reverb), m_Reverbs.end());
  delete reverb;
}

Result System::getChannelsPlaying(int* channels)
{
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  int count = 0;
  for (auto& channel : m_Channels)
    count += channel->m_InUse ? 1 : 0;
  *channels = count;
  return kOK;
}

void System::DetachSound(Sound* sound)
{
  // Playing voices are released, as they would go on reading the sound's data. Recordings only
  // lose their pointer here: the next PumpRecording finds it null, then closes the device and
  // drops the entry.
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  for (auto& channel : m_Channels)
    if (channel->m_InUse && channel->m_Sound == sound)
      channel->Release();
  for (auto& recording : m_Recordings)
    if (recording->sound == sound)
      recording->sound = nullptr;
  m_Sounds.erase(std::remove(m_Sounds.begin(), m_Sounds.end(), sound), m_Sounds.end());
}

Result System::lockDSP()
{
  // While this is held no block can be mixed, so keep it short. The mutex is recursive, so the
  // holding thread can still call the other methods; each lock needs its own unlockDSP on the same
  // thread.
  m_DSPLock.lock();
  return kOK;
}

Result System::unlockDSP()
{
  m_DSPLock.unlock();
  return kOK;
}

Result System::getDSPClock(unsigned int* hi, unsigned int* lo)
{
  // The lock keeps both halves from the same moment. Without it the count could pass a multiple of
  // 2^32 between the two lines and the halves would not match.
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  *hi = unsigned(m_Clock >> 32);
  *lo = unsigned(m_Clock);
  return kOK;
}

void System::PullMix(void* self, float* out, std::uint32_t frames)
{
  // self is the System that init passed to the device's Open.
  static_cast<System*>(self)->Mix(out, frames);
}

namespace
{
  bool HasActiveChain(const ChannelGroup* group, const std::vector<DSP*>& chain)
  {
    (void)group;
    for (const DSP* dsp : chain)
      if (dsp->IsActive())
        return true;
    return false;
  }
}

// Fills one interleaved block. Groups are first given their targets, then voices are mixed into
// those, submixes are run through their chains and added upwards, and the reverbs and the master
// chain work on the sum. The order matters: each stage reads what the one before it has finished.
void System::Mix(float* out, std::uint32_t frames)
{
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  const int outChannels = m_OutputChannels;
  const std::size_t samples = std::size_t(frames) * outChannels;
  std::memset(out, 0, samples * sizeof(float));
  // Where each group's sound goes: a group without an active chain mixes
  // straight into the nearest ancestor that has one (or the output).
  m_GroupOrder.clear();
  for (ChannelGroup* group : m_Groups)
  {
    group->m_Depth = 0;
    // The cap of 64 bounds this count of ancestors. Depth is used only to sort the submixes.
    for (ChannelGroup* g = group->m_Parent; g != nullptr && group->m_Depth < 64; g = g->m_Parent)
      ++group->m_Depth;
    group->m_Target = nullptr;
    // Only a group with an active DSP needs a buffer to itself. Without one, adding its channels
    // straight into an ancestor gives the same sum and saves a pass.
    if (HasActiveChain(group, group->m_DSPs))
    {
      group->m_Target = group;
      group->m_Buffer.assign(samples, 0.0f);
      m_GroupOrder.push_back(group);
    }
  }
  // A second pass, because it relies on the first having marked every group that has a buffer. If
  // group A has no chain and its parent B has one, A's target is B; if B has none either, the
  // search goes on to the master. Groups already handled here point at an ancestor and not at
  // themselves, so they are skipped like unmarked ones.
  for (ChannelGroup* group : m_Groups)
    if (group->m_Target == nullptr)
    {
      ChannelGroup* g = group->m_Parent;
      while (g != nullptr && g != m_Master && g->m_Target != g)
        g = g->m_Parent;
      group->m_Target = g != nullptr ? g : m_Master;
    }
  m_Master->m_Target = m_Master;
  std::stable_sort(m_GroupOrder.begin(), m_GroupOrder.end(), [](const ChannelGroup* a, const ChannelGroup* b) { return a->m_Depth > b->m_Depth; });

  m_MixOrder.clear();
  for (auto& channel : m_Channels)
    if (channel->m_InUse)
      m_MixOrder.push_back(channel.get());
  // The most important voices are heard; the others only move on.
  std::sort(m_MixOrder.begin(), m_MixOrder.end(), [](const Channel* a, const Channel* b) {
    // A lower number comes first, and among equals the voice that started earlier, so a new sound
    // does not silence an older one of the same priority.
    return a->m_Priority != b->m_Priority ? a->m_Priority < b->m_Priority : a->m_Order < b->m_Order;
  });
  int real = 0;
  for (Channel* channel : m_MixOrder)
  {
    // Paused voices do not use up the limit. With a limit of 32 and 40 voices, 5 of them paused,
    // 32 are heard and 3 are virtual.
    bool audible = !channel->m_Paused && real < m_MaxChannels;
    channel->m_Virtual = !audible && !channel->m_Paused;
    if (audible)
      ++real;
    ChannelGroup* target = channel->m_Group != nullptr ? channel->m_Group->m_Target : m_Master;
    float* destination = target == nullptr || target == m_Master ? out : target->m_Buffer.data();
    // A null destination means the voice is not added to any buffer. The clock passed is that of
    // the block's first frame, as m_Clock moves on only at the end.
    channel->Mix(audible ? destination : nullptr, frames, outChannels, m_Rate, m_Clock);
  }
  // Deepest first, so a group's submix is complete before its chain runs.
  for (ChannelGroup* group : m_GroupOrder)
  {
    float* buffer = group->m_Buffer.data();
    for (DSP* dsp : group->m_DSPs)
      dsp->Process(buffer, frames, outChannels, m_Rate);
    ChannelGroup* parent = group->m_Parent;
    // Climbs to the nearest ancestor with a buffer. That one is less deep, so its own chain has
    // not run yet and will include this submix.
    while (parent != nullptr && parent != m_Master && parent->m_Target != parent)
      parent = parent->m_Parent;
    // __restrict promises that the two buffers do not overlap. That holds because the climb starts
    // at the parent, so a group is not added into itself.
    float* __restrict destination = parent == nullptr || parent == m_Master ? out : parent->m_Buffer.data();
    const float* __restrict from = buffer;
    for (std::size_t i = 0; i < samples; ++i)
      destination[i] += from[i];
  }
  // 3D reverbs hear the whole mix, each at the level the listener's place gives.
  if (!m_Reverbs.empty())
  {
    // The reverbs read a copy of the mix taken before any of them ran, so one does not feed into
    // the next although all add to out.
    m_ReverbInput.assign(out, out + samples);
    for (Reverb* reverb : m_Reverbs)
    {
      if (!reverb->m_Active)
        continue;
      // The core is set up here, under the lock and at the mixer's rate, so several property
      // changes between two blocks cost one setup.
      if (reverb->m_Dirty)
      {
        reverb->m_Core.Configure(ReverbSettingsFrom(reverb->m_Properties), m_Rate);
        reverb->m_Dirty = false;
      }
      // While the listener is in range the tail is kept at full length; after that it counts down,
      // and the core goes on running until it is used up. A two-second tail at 48000 Hz is 96000
      // frames, or 188 blocks of 512. Stopping at once would cut the ringing off.
      if (reverb->m_Level > 0)
        reverb->m_TailFrames = unsigned(reverb->m_Core.TailSeconds() * float(m_Rate));
      else if (reverb->m_TailFrames == 0)
        continue;
      else
        reverb->m_TailFrames = reverb->m_TailFrames > frames ? reverb->m_TailFrames - frames : 0;
      reverb->m_Core.Process(m_ReverbInput.data(), out, frames, outChannels, reverb->m_Level);
    }
  }
  // The master chain comes after the reverbs, so it shapes them too, and the capture that follows
  // records what the device will get.
  for (DSP* dsp : m_Master->m_DSPs)
    dsp->Process(out, frames, outChannels, m_Rate);
  m_Master->m_Capture.Record(out, frames, outChannels);
  m_Clock += frames;
  PumpRecording();
}

Result System::getRecordNumDrivers(int* count)
{
  *count = m_Backend != nullptr ? std::max(0, m_Backend->GetNumRecordDrivers()) : 0;
  return kOK;
}

Result System::getRecordDriverInfo(int id, char* name, int nameLength, void*)
{
  DriverInfo info;
  if (m_Backend == nullptr || !m_Backend->GetRecordDriverInfo(id, info))
    return kErrInvalidParam;
  CopyName(info.name, name, nameLength);
  return kOK;
}

Result System::getRecordDriverCaps(int id, int* caps, int* minFrequency, int* maxFrequency)
{
  DriverInfo info;
  if (m_Backend == nullptr || !m_Backend->GetRecordDriverInfo(id, info))
    return kErrInvalidParam;
  if (caps) *caps = info.caps;
  if (minFrequency) *minFrequency = info.minFrequency;
  if (maxFrequency) *maxFrequency = info.maxFrequency;
  return kOK;
}

// Records into an existing sample, at that sample's own rate and channel count. The sample must
// not be empty, because PumpRecording takes positions modulo its length.
Result System::recordStart(int id, Sound* sound, bool loop)
{
  if (!m_Initialized)
    return kErrUninitialized;
  if (sound == nullptr || sound->m_Kind != Sound::kSample || sound->m_Info.lengthFrames == 0)
    return kErrInvalidParam;
  DriverInfo info;
  if (m_Backend == nullptr || !m_Backend->GetRecordDriverInfo(id, info))
    return kErrInvalidParam;
  // There is one recording per driver, so a running one is closed before a new capture is opened
  // on the same driver.
  recordStop(id);
  auto recording = std::make_unique<Recording>();
  recording->driver = id;
  recording->sound = sound;
  recording->loop = loop;
  recording->device = m_Backend->CreateCapture(id);
  std::string error;
  if (recording->device == nullptr ||
      !recording->device->Open(sound->m_Info.frequency, sound->m_Info.channels, m_DSPBufferLength, error))
    return kErrRecord;
  // The device is opened before the lock is taken, so a slow open does not hold up the mixer.
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  m_Recordings.push_back(std::move(recording));
  return kOK;
}

Result System::recordStop(int id)
{
  // The entry is taken out under the lock and closed after it, so closing the device does not
  // block Mix. If nothing is recording on this driver, the call still succeeds.
  std::unique_ptr<Recording> stopped;
  {
    std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
    for (auto it = m_Recordings.begin(); it != m_Recordings.end(); ++it)
      if ((*it)->driver == id)
      {
        stopped = std::move(*it);
        m_Recordings.erase(it);
        break;
      }
  }
  if (stopped && stopped->device)
    stopped->device->Close();
  return kOK;
}

Result System::isRecording(int id, bool* recording)
{
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  // Pumping first lets a recording that has just filled its sample be seen as finished.
  PumpRecording();
  *recording = false;
  for (auto& r : m_Recordings)
    if (r->driver == id && r->sound != nullptr)
      *recording = true;
  return kOK;
}

Result System::getRecordPosition(int id, unsigned int* position)
{
  std::lock_guard<std::recursive_mutex> hold(m_DSPLock);
  PumpRecording();
  *position = 0;
  for (auto& r : m_Recordings)
    if (r->driver == id && r->sound != nullptr)
      *position = unsigned(r->position % std::max<std::uint64_t>(1, r->sound->m_Info.lengthFrames));
  return kOK;
}

// Moves captured frames from each device into its sample until the device has no more. The
// callers, update, Mix, isRecording and getRecordPosition, hold the DSP lock. A recording is
// closed and dropped when its sound has gone or when it reaches the end without looping.
void System::PumpRecording()
{
  for (auto it = m_Recordings.begin(); it != m_Recordings.end();)
  {
    Recording& r = **it;
    Sound* sound = r.sound;
    bool finished = sound == nullptr;
    while (!finished)
    {
      const std::uint64_t length = sound->m_Info.lengthFrames;
      const int channels = sound->m_Info.channels;
      std::uint64_t at = r.position % length;
      // A read stops at the end of the sample, so each write is one unbroken stretch. At frame
      // 47000 of 48000 the room is 1000; a looping recording then goes on at frame 0.
      std::uint32_t room = std::uint32_t(std::min<std::uint64_t>(length - at, 4096));
      r.scratch.resize(std::size_t(room) * channels);
      std::uint32_t got = r.device->Read(r.scratch.data(), room);
      if (got == 0)
        break;
      FloatsToPCM(r.scratch.data(), std::size_t(got) * channels, sound->m_Info.format,
                  sound->m_Data.data() + std::size_t(at * sound->GetFrameBytes()));
      r.position += got;
      if (!r.loop && r.position >= length)
        finished = true;
    }
    if (finished)
    {
      if (r.device)
        r.device->Close();
      // erase returns the next entry, so the iterator is advanced only in the other branch.
      it = m_Recordings.erase(it);
    }
    else
      ++it;
  }
}
}
