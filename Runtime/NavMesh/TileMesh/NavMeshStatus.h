#pragma once
// The navigation runtime's status word: bit 31 failed, bit 30 succeeded, bit 29
// in progress; the low 24 bits carry details.
#include <cstdint>

typedef uint32_t dtResult;
typedef uint32_t dtPolyId;

constexpr dtResult kDtFailed = 1u << 31;
constexpr dtResult kDtSucceeded = 1u << 30;
constexpr dtResult kDtInProgress = 1u << 29;
constexpr dtResult kDtDetailMask = 0x00FFFFFFu;
constexpr dtResult kDtWrongMagic = 0x1;
constexpr dtResult kDtWrongVersion = 0x2;
constexpr dtResult kDtOutOfMemory = 0x4;
constexpr dtResult kDtInvalidParam = 0x8;
constexpr dtResult kDtBufferTooSmall = 0x10;
constexpr dtResult kDtOutOfNodes = 0x20;
constexpr dtResult kDtPartialResult = 0x40;
constexpr dtResult kDtNoLinkOwner = 0x80;
// The grid of a tile set has a tile size or an origin no cell can be computed from.
constexpr dtResult kDtDamagedGrid = 0x100;

inline bool dtFailed(dtResult r) { return (r & kDtFailed) != 0; }
inline bool dtSucceeded(dtResult r) { return (r & kDtSucceeded) != 0; }
inline bool dtInProgress(dtResult r) { return (r & kDtInProgress) != 0; }
