/*
 * Declares the profile record, the State singleton and the reference-counted base that the
 * library's objects derive from. A Profile feeds the capability functions, while State carries the
 * settings made through D3D9ReferenceControl and the lists that Log and Refuse fill. Counted
 * reports each construction and destruction to State, which is where the live object count comes
 * from.
 */
#pragma once
// The reference library's process-wide state: the selected profile, the loss
// schedule, the logs and the census.

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <set>
#include <string>
#include <vector>
#include "Platform/Direct3D9/D3D9Interfaces.h"
#include "Platform/Direct3D9/D3D9Reference.h"

namespace d3d9ref
{
// A plain aggregate filled by position in the profile table. A new field belongs at the end with a
// default, or each row must be changed to match.
struct Profile
{
  const char* name;
  uint32_t vendorId, deviceId;
  const char* description;
  uint32_t driverHigh, driverLow;   // product.version, subversion.build
  uint32_t vertexShaderVersion, pixelShaderVersion;
  uint32_t maxSimultaneousTextures;
  bool hardwareTnL;
  bool refOnly;
  bool noModes;
  bool noCreate;
  bool hasRESZ;
  uint32_t maxTextureSize;
  bool refDeviceFails = false;   // the reference type is listed, but no device of it can be made
};

const Profile& CurrentProfile();
void FillCaps(const Profile& profile, uint32_t deviceType, D3DCAPS9& caps);
bool FormatSupported(const Profile& profile, uint32_t usage, uint32_t resourceType, D3DFORMAT format);

// The mutex guards the lists, the shown set and the loss schedule as the members here use them.
// The logging flag and the live count are atomic instead, so they can be touched without it.
class State final : public D3D9ReferenceControl
{
public:
  bool SelectProfile(const char* name) override;
  const char* GetProfile() const override;
  void LoseDeviceAtPresent(int presentsFromNow, int lostChecks) override;
  void SetCallLogging(bool on) override { logging = on; }
  size_t GetCallLogSize() const override;
  const char* GetCallLogLine(size_t index) const override;
  void ClearCallLog() override;
  size_t GetMessageCount() const override;
  const char* GetMessage(size_t index) const override;
  void ClearMessages() override;
  int GetLiveObjectCount() const override { return live.load(); }
  void Restore() override;
  void UseGLExecutor(bool on, GLContextSystem* system) override;
  void PresentOnWindows(bool on) override;
  size_t GetGLProgramCount(IDirect3DDevice9* device) const override;

  // The implicit this is argument 1, so the format is argument 2 and the values start at 3.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
  HRESULT Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

  const Profile* profile = nullptr;
  std::atomic<bool> logging{false};
  std::atomic<int> live{0};
  bool executor = false;
  GLContextSystem* executorSystem = nullptr;
  bool presentOnWindows = false;
  int losePresent = 0;   // 0: no loss scheduled
  int lostChecks = 0;
  // Mutable because the const getters must lock it too.
  mutable std::mutex mutex;
  std::vector<std::string> calls;
  std::vector<std::string> messages;
  std::set<std::string> shown;   // refusals already written to stderr
};

State& GetState();

// Reference counting and the census for every object of the library.
template <class Interface>
class Counted : public Interface
{
public:
  // An object starts with one reference, which belongs to its creator: one Release without any
  // AddRef destroys it.
  Counted() { GetState().live.fetch_add(1); }
  uint32_t AddRef() override { return ++m_Refs; }
  // The new count is kept in a local because the member is gone after the delete. With two
  // references the calls return 1, then 0, and the second one destroys the object.
  uint32_t Release() override
  {
    uint32_t left = --m_Refs;
    if (left == 0)
      delete this;
    return left;
  }
  uint32_t RefCount() const { return m_Refs.load(); }

protected:
  // Protected, so outside code cannot delete an object directly and has to go through Release.
  ~Counted() override { GetState().live.fetch_sub(1); }

private:
  std::atomic<uint32_t> m_Refs{1};
};

IDirect3D9* CreateDirect3D();
uint32_t FormatBits(D3DFORMAT format);
bool IsBlockFormat(D3DFORMAT format);
uint32_t SurfaceBytes(D3DFORMAT format, uint32_t width, uint32_t height, uint32_t* pitch);
}
