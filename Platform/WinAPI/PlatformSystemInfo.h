#pragma once
// Stand-in for the Windows calls behind the system information: the facts come from
// procfs, sysconf, uname, the environment and the machine id. Each answer is read
// fresh; the engine side keeps what it caches.
#include <cstdint>
#include <string>

std::uint64_t PlatformGetPhysicalMemoryBytes();   // 0 when unknown
std::string PlatformGetProcessorNameString();  // "model name" of /proc/cpuinfo, "" when missing
// System name, release and machine from uname; false when the call failed.
bool PlatformGetKernelVersion(std::string& system, std::string& release, std::string& machine);
// PRETTY_NAME of os-release, "" when missing.
std::string PlatformGetDistributionName();
std::string PlatformGetComputerName();         // "" when it cannot be read
// The user's locale name (LC_ALL, LC_MESSAGES, LANG), "" when none is set.
std::string PlatformGetUserLocaleName();
// /etc/machine-id (or the D-Bus copy), "" when neither exists.
std::string PlatformGetMachineID();
// The user's per-user folders; "" when they cannot be found.
std::string PlatformGetUserDataFolder();       // XDG_DATA_HOME or ~/.local/share
std::string PlatformGetUserConfigFolder();     // XDG_CONFIG_HOME or ~/.config
std::string PlatformGetUserCacheFolder();      // XDG_CACHE_HOME or ~/.cache
std::string PlatformGetUserStateFolder();      // XDG_STATE_HOME or ~/.local/state
std::string PlatformGetTempFolder();           // TMPDIR or /tmp
std::string PlatformGetRuntimeFolder();        // XDG_RUNTIME_DIR, "" when unset
