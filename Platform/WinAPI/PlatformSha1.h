#pragma once
// Stand-in for the CryptoAPI's SHA-1 hash (CALG_SHA1), over nettle.
#include <cstddef>
#include <cstdint>

const std::size_t kSha1DigestSize = 20;
void PlatformSha1(const void* data, std::size_t size, std::uint8_t digest[kSha1DigestSize]);
