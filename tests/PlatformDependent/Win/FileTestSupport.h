#pragma once
// Temporary folders, fault injection and a second process for the file layer tests.
#include <gtest/gtest.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/stat.h>
#include "Platform/WinAPI/PlatformFaults.h"
#include "Platform/WinAPI/PlatformFileAttributes.h"
#include "Platform/WinAPI/PlatformFile.h"
#include "PlatformDependent/Win/File.h"
#include "PlatformDependent/Win/WidePath.h"

inline EngineString ES(const std::string& s) { return EngineString(s.c_str(), s.size()); }

// A fresh folder per test, removed afterwards; the engine current directory is
// restored as it was.
class TempFolderTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/engine-file-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_Root = pattern;
    m_SavedCurrentDirectory = GetEngineCurrentDirectory();
  }
  void TearDown() override
  {
    SetPlatformFaultHook(nullptr, nullptr);
    SetEngineCurrentDirectory(m_SavedCurrentDirectory);
    std::error_code ignored;
    std::filesystem::permissions(m_Root, std::filesystem::perms::all, ignored);
    ForgetStoredAttributes();
    std::filesystem::remove_all(m_Root, ignored);
  }
  std::string Path(const std::string& name) const { return m_Root + "/" + name; }
  EngineString EPath(const std::string& name) const { return ES(Path(name)); }
  void WriteText(const std::string& name, const std::string& text) const
  {
    std::filesystem::create_directories(std::filesystem::path(Path(name)).parent_path());
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  std::string ReadText(const std::string& name) const
  {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const
  {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(Path(name), ignored));
  }

  std::string m_Root;
  EngineString m_SavedCurrentDirectory;

private:
  // The stand-in keeps attributes per inode; files removed behind its back would
  // hand theirs to whichever later file gets the inode.
  void ForgetStoredAttributes() const
  {
    std::error_code ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(m_Root, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    {
      struct stat st;
      if (lstat(it->path().c_str(), &st) == 0)
        ForgetPlatformFileAttributes(st);
    }
  }
};

// Makes every call of one operation fail (optionally only for paths containing a
// text, or only the first n times) and counts the calls it saw.
struct FaultInjector
{
  PlatformOperation operation;
  std::string pathPart;
  std::uint32_t error = kPlatformErrorSharingViolation;
  int failuresLeft = 1 << 30;
  std::atomic<int> calls{0};

  static bool Hook(PlatformOperation op, const char* path, std::uint32_t* error, void* data)
  {
    FaultInjector* self = static_cast<FaultInjector*>(data);
    if (op != self->operation)
      return false;
    if (!self->pathPart.empty() && (path == nullptr || std::strstr(path, self->pathPart.c_str()) == nullptr))
      return false;
    ++self->calls;
    if (self->failuresLeft <= 0)
      return false;
    --self->failuresLeft;
    *error = self->error;
    return true;
  }
  void Install() { SetPlatformFaultHook(&FaultInjector::Hook, this); }
};

// Another process that holds a file open without sharing until told to let go.
class FileHolderProcess
{
public:
  explicit FileHolderProcess(const std::string& path)
  {
    WidePath wide(ES(path));   // made before fork: the child only makes system calls
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0)
      return;
    m_Pid = fork();
    if (m_Pid == 0)
    {
      close(ready[0]);
      close(release[1]);
      PlatformFileHandle h = PlatformCreateFile(wide.units, kPlatformGenericRead | kPlatformGenericWrite, kPlatformShareNone, kPlatformOpenExisting);
      char status = h != kPlatformInvalidHandle ? 'y' : 'n';
      if (write(ready[1], &status, 1) != 1)
        _exit(2);
      char go;
      while (read(release[0], &go, 1) < 0) {}
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    m_Release = release[1];
    char status = 'n';
    m_Holding = read(ready[0], &status, 1) == 1 && status == 'y';
    close(ready[0]);
  }
  ~FileHolderProcess() { Release(); }
  bool IsHolding() const { return m_Holding; }
  void Release()
  {
    if (m_Pid <= 0)
      return;
    char go = 'g';
    if (write(m_Release, &go, 1) != 1) {}
    close(m_Release);
    int status = 0;
    waitpid(m_Pid, &status, 0);
    m_Pid = -1;
  }

private:
  pid_t m_Pid = -1;
  int m_Release = -1;
  bool m_Holding = false;
};
