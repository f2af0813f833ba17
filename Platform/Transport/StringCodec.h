#pragma once
// The transport's string encoding: a 16-bit byte count, then the bytes. Ours; no
// other program reads it.

#include <cstddef>
#include <string>
#include "Platform/Transport/BitStream.h"

// Writes at most maxCharacters bytes of text.
void EncodeTransportString(const std::string& text, std::size_t maxCharacters, BitStream& stream);
// False (text emptied, stream unread) when the count passes maxCharacters or the
// bits left.
bool DecodeTransportString(std::string& text, std::size_t maxCharacters, BitStream& stream);
