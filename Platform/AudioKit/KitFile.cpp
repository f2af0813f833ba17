/*
 * Gives decoders one way to read bytes, whether they come from memory, a stretch of a disk file or
 * the owner's callbacks. The sources keep their own position, which Read advances by the bytes
 * delivered and a successful Seek replaces. A short read at the end reports kErrFileEOF together
 * with the bytes that did arrive, so callers must use the count before they judge the result.
 */
#include "Platform/AudioKit/KitFile.h"
#include <algorithm>
#include <cstring>

namespace AudioKit
{
Result KitFile::ReadAll(std::vector<std::uint8_t>& out)
{
  out.clear();
  std::uint8_t chunk[16384];
  for (;;)
  {
    std::size_t got = 0;
    Result result = Read(chunk, sizeof(chunk), &got);
    // Appended before the result is checked, because the last chunk can arrive together with
    // kErrFileEOF.
    out.insert(out.end(), chunk, chunk + got);
    // An OK read of zero bytes also ends the loop, which would otherwise never finish.
    if (result == kErrFileEOF || (result == kOK && got == 0))
      return kOK;
    if (result != kOK)
      return result;
  }
}

MemoryFile::MemoryFile(const void* data, std::size_t size, bool borrow) : m_Size(size)
{
  if (borrow)
    m_Data = static_cast<const std::uint8_t*>(data);
  else
  {
    m_Copy.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
    m_Data = m_Copy.data();
  }
}

Result MemoryFile::Read(void* buffer, std::size_t size, std::size_t* bytesRead)
{
  // Seek refuses positions beyond m_Size, so this subtraction can't wrap.
  std::size_t n = std::min(size, m_Size - m_Position);
  if (n != 0)
    std::memcpy(buffer, m_Data + m_Position, n);
  m_Position += n;
  *bytesRead = n;
  // With 2 bytes left, asking for 4 gives 2 and kErrFileEOF; asking for exactly 2 gives kOK, and
  // the end shows on the next read.
  return n < size ? kErrFileEOF : kOK;
}

Result MemoryFile::Seek(std::uint64_t position)
{
  if (position > m_Size)
    return kErrFileCouldNotSeek;
  m_Position = std::size_t(position);
  return kOK;
}

DiskFile::~DiskFile()
{
  if (m_File != nullptr)
    std::fclose(m_File);
}

Result DiskFile::Open(const char* path, std::uint64_t offset, std::uint64_t length, std::unique_ptr<KitFile>& out)
{
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr)
    return kErrFileNotFound;
  if (std::fseek(file, 0, SEEK_END) != 0)
  {
    std::fclose(file);
    return kErrFileBad;
  }
  long end = std::ftell(file);
  // An offset equal to the file's end is accepted and gives an empty stretch.
  if (end < 0 || offset > std::uint64_t(end))
  {
    std::fclose(file);
    return kErrFileBad;
  }
  std::uint64_t available = std::uint64_t(end) - offset;
  // From here the DiskFile owns the handle, so a failing return closes it through the destructor.
  auto disk = std::unique_ptr<DiskFile>(new DiskFile());
  disk->m_File = file;
  disk->m_Offset = offset;
  // For a 100-byte file, offset 60 and length 50 give 40 bytes.
  disk->m_Length = length == 0 ? available : std::min(length, available);
  // Measuring the size left the handle at the end of the file; this brings it to the start of the
  // stretch.
  if (disk->Seek(0) != kOK)
    return kErrFileBad;
  out = std::move(disk);
  return kOK;
}

Result DiskFile::Read(void* buffer, std::size_t size, std::size_t* bytesRead)
{
  std::size_t n = std::size_t(std::min<std::uint64_t>(size, m_Length - m_Position));
  std::size_t got = n != 0 ? std::fread(buffer, 1, n, m_File) : 0;
  m_Position += got;
  *bytesRead = got;
  if (got < n && std::ferror(m_File))
    return kErrFileBad;
  return got < size ? kErrFileEOF : kOK;
}

Result DiskFile::Seek(std::uint64_t position)
{
  if (position > m_Length || std::fseek(m_File, long(m_Offset + position), SEEK_SET) != 0)
    return kErrFileCouldNotSeek;
  m_Position = position;
  return kOK;
}

CallbackFile::~CallbackFile()
{
  if (m_Close != nullptr)
    m_Close(m_Handle, m_UserData);
}

Result CallbackFile::Open(const char* name, const CreateSoundExInfo& info, std::unique_ptr<KitFile>& out)
{
  if (info.useropen == nullptr || info.userread == nullptr)
    return kErrInvalidParam;
  unsigned int size = 0;
  void* handle = nullptr;
  void* userData = nullptr;
  // If the open callback fails, no CallbackFile exists yet, so the close callback isn't called.
  Result result = info.useropen(name, 0, &size, &handle, &userData);
  if (result != kOK)
    return result;
  auto file = std::unique_ptr<CallbackFile>(new CallbackFile());
  file->m_Close = info.userclose;
  file->m_Read = info.userread;
  file->m_Seek = info.userseek;
  file->m_Handle = handle;
  file->m_UserData = userData;
  file->m_Size = size;
  out = std::move(file);
  return kOK;
}

Result CallbackFile::Read(void* buffer, std::size_t size, std::size_t* bytesRead)
{
  unsigned int got = 0;
  unsigned int ask = unsigned(std::min<std::size_t>(size, 0x7fffffff));
  Result result = m_Read(m_Handle, buffer, ask, &got, m_UserData);
  // A callback that reports more than was asked for must not push the count past the buffer.
  got = std::min(got, ask);
  m_Position += got;
  *bytesRead = got;
  // A short read with kOK is taken as the end. Other results, such as "not ready", pass through
  // unchanged, with their bytes already counted.
  if (result == kOK && got < size)
    return kErrFileEOF;
  return result;
}

Result CallbackFile::Seek(std::uint64_t position)
{
  // Staying in place succeeds even when the owner gave no seek callback.
  if (position == m_Position)
    return kOK;
  if (m_Seek == nullptr || position > 0xffffffffull)
    return kErrFileCouldNotSeek;
  Result result = m_Seek(m_Handle, unsigned(position), m_UserData);
  if (result == kOK)
    m_Position = position;
  return result;
}
}
