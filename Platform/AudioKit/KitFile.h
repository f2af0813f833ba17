#pragma once
// The bytes a sound is read from: a block of memory, a file on disk, or the
// owner's file callbacks (a download still arriving answers "not ready").
// Positions and sizes are 64-bit; a read past the end gives what is there.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>
#include "Platform/AudioKit/AudioKitTypes.h"

namespace AudioKit
{
class KitFile
{
public:
  virtual ~KitFile() = default;
  // Reads up to size bytes; kErrFileEOF when fewer came because the end was reached.
  virtual Result Read(void* buffer, std::size_t size, std::size_t* bytesRead) = 0;
  virtual Result Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Tell() const = 0;
  // 0 when unknown.
  virtual std::uint64_t Size() const = 0;
  // Every byte from the current position to the end (for decoders that need it all).
  Result ReadAll(std::vector<std::uint8_t>& out);
};

class MemoryFile : public KitFile
{
public:
  // Copies the bytes unless borrow: then they must outlive the file.
  MemoryFile(const void* data, std::size_t size, bool borrow);
  Result Read(void* buffer, std::size_t size, std::size_t* bytesRead) override;
  Result Seek(std::uint64_t position) override;
  std::uint64_t Tell() const override { return m_Position; }
  std::uint64_t Size() const override { return m_Size; }
  const std::uint8_t* Data() const { return m_Data; }

private:
  std::vector<std::uint8_t> m_Copy;
  const std::uint8_t* m_Data;
  std::size_t m_Size;
  std::size_t m_Position = 0;
};

class DiskFile : public KitFile
{
public:
  ~DiskFile() override;
  // The stretch [offset, offset + length) of the file; length 0: to its end.
  static Result Open(const char* path, std::uint64_t offset, std::uint64_t length, std::unique_ptr<KitFile>& out);
  Result Read(void* buffer, std::size_t size, std::size_t* bytesRead) override;
  Result Seek(std::uint64_t position) override;
  std::uint64_t Tell() const override { return m_Position; }
  std::uint64_t Size() const override { return m_Length; }

private:
  std::FILE* m_File = nullptr;
  std::uint64_t m_Offset = 0;
  std::uint64_t m_Length = 0;
  std::uint64_t m_Position = 0;
};

class CallbackFile : public KitFile
{
public:
  ~CallbackFile() override;
  static Result Open(const char* name, const CreateSoundExInfo& info, std::unique_ptr<KitFile>& out);
  Result Read(void* buffer, std::size_t size, std::size_t* bytesRead) override;
  Result Seek(std::uint64_t position) override;
  std::uint64_t Tell() const override { return m_Position; }
  std::uint64_t Size() const override { return m_Size; }

private:
  FileCloseCallback m_Close = nullptr;
  FileReadCallback m_Read = nullptr;
  FileSeekCallback m_Seek = nullptr;
  void* m_Handle = nullptr;
  void* m_UserData = nullptr;
  std::uint64_t m_Size = 0;
  std::uint64_t m_Position = 0;
};
}
