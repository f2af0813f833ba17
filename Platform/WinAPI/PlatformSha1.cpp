/*
 * Hashes one contiguous buffer in a single pass; the digest array must hold kSha1DigestSize bytes.
 */
#include "Platform/WinAPI/PlatformSha1.h"
#include <nettle/sha1.h>

void PlatformSha1(const void* data, std::size_t size, std::uint8_t digest[kSha1DigestSize])
{
  sha1_ctx context;
  sha1_init(&context);
  sha1_update(&context, size, static_cast<const std::uint8_t*>(data));
  sha1_digest(&context, kSha1DigestSize, digest);
}
