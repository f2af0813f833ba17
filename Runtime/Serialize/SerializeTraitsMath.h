#pragma once
// Serialized forms of the value types: fixed type names, children, versions and
// meta flags. The direct archives move a whole value in one step (two, three or
// four words); every other archive kind goes child by child.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/BitField.h"

class DirectBinaryRead;
class DirectBinaryReadSwapped;
class DirectBinaryWrite;

template<class T> struct IsDirectBinaryArchive : std::false_type {};
template<> struct IsDirectBinaryArchive<DirectBinaryRead> : std::true_type {};
template<> struct IsDirectBinaryArchive<DirectBinaryReadSwapped> : std::true_type {};
template<> struct IsDirectBinaryArchive<DirectBinaryWrite> : std::true_type {};

// A value of Count 32-bit children (floats, or one word): whole in the direct
// archives, else each child under its name.
template<class T, class Child, int Count, class TransferFunction>
inline void TransferWordTuple(T& value, TransferFunction& transfer, const char* const* names, const char* childType,
                              TransferMetaFlags childFlags, bool plainTupleFlag, int version)
{
  static_assert(sizeof(T) == Count * 4 && sizeof(Child) == 4);
  if constexpr (IsDirectBinaryArchive<TransferFunction>::value)
  {
    transfer.TransferWholeValue(value);
  }
  else if constexpr (TransferFunction::kIsPPtrVisitor)
  {
  }
  else
  {
    if constexpr (TransferFunction::kIsTypeTreeGenerator)
    {
      if (plainTupleFlag && transfer.GetActiveNode() != nullptr)
        transfer.GetActiveNode()->m_MetaFlag |= kTransferAsArrayEntryNameInMetaFiles;
    }
    if (version != 1)
      transfer.DeclareVersion(version);
    Child* children = reinterpret_cast<Child*>(&value);
    for (int i = 0; i < Count; ++i)
      transfer.TransferWithTypeString(children[i], names[i], childType, childFlags);
  }
}

#define ENGINE_SERIALIZE_WORD_TUPLE(TYPE, TYPE_NAME, COUNT, CHILD_FLAGS, PLAIN_FLAG, VERSION, ...) \
  template<> \
  struct SerializeTraits<TYPE> \
  { \
    static const char* GetTypeString(const TYPE*) { return TYPE_NAME; } \
    template<class TransferFunction> \
    static void Transfer(TYPE& data, TransferFunction& transfer) \
    { \
      static const char* const kNames[COUNT] = {__VA_ARGS__}; \
      TransferWordTuple<TYPE, float, COUNT>(data, transfer, kNames, "float", CHILD_FLAGS, PLAIN_FLAG, VERSION); \
    } \
    static constexpr bool kIsPlainData = true; \
    static constexpr size_t kMinimumStreamSize = sizeof(TYPE); \
    static constexpr size_t kSwapUnit = 4; \
  };

ENGINE_SERIALIZE_WORD_TUPLE(Vector2f, "Vector2f", 2, 0, true, 1, "x", "y")
ENGINE_SERIALIZE_WORD_TUPLE(Vector3f, "Vector3f", 3, 0, true, 1, "x", "y", "z")
ENGINE_SERIALIZE_WORD_TUPLE(Vector4f, "Vector4f", 4, 0, true, 1, "x", "y", "z", "w")
ENGINE_SERIALIZE_WORD_TUPLE(Quaternionf, "Quaternionf", 4, 0, true, 1, "x", "y", "z", "w")
ENGINE_SERIALIZE_WORD_TUPLE(ColorRGBAf, "ColorRGBA", 4, kHideInEditorMask, true, 1, "r", "g", "b", "a")
ENGINE_SERIALIZE_WORD_TUPLE(Rectf, "Rectf", 4, 0, false, 2, "x", "y", "width", "height")

#undef ENGINE_SERIALIZE_WORD_TUPLE

// "AABB": "m_Center" and "m_Extent", each a "Vector3f" of its own.
template<>
struct SerializeTraits<AABB>
{
  static const char* GetTypeString(const AABB*) { return "AABB"; }
  template<class TransferFunction>
  static void Transfer(AABB& data, TransferFunction& transfer)
  {
    static_assert(sizeof(AABB) == 24);
    if constexpr (IsDirectBinaryArchive<TransferFunction>::value)
      transfer.TransferWholeValue(data);
    else if constexpr (!TransferFunction::kIsPPtrVisitor)
    {
      transfer.Transfer(data.center, "m_Center");
      transfer.Transfer(data.extent, "m_Extent");
    }
  }
  static constexpr bool kIsPlainData = true;
  static constexpr size_t kMinimumStreamSize = 24;
  static constexpr size_t kSwapUnit = 4;
};

// "Matrix4x4f": "e00" .. "e33", row by row; memory is column-major, so the
// stream is the transpose of memory.
template<>
struct SerializeTraits<Matrix4x4f>
{
  static const char* GetTypeString(const Matrix4x4f*) { return "Matrix4x4f"; }
  template<class TransferFunction>
  static void Transfer(Matrix4x4f& data, TransferFunction& transfer)
  {
    if constexpr (IsDirectBinaryArchive<TransferFunction>::value)
    {
      struct Rows { float e[16]; } rows;
      if constexpr (TransferFunction::kIsWriting)
      {
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c)
            rows.e[r * 4 + c] = data.m_Data[c * 4 + r];
        transfer.TransferWholeValue(rows);
      }
      else
      {
        transfer.TransferWholeValue(rows);
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c)
            data.m_Data[c * 4 + r] = rows.e[r * 4 + c];
      }
    }
    else if constexpr (!TransferFunction::kIsPPtrVisitor)
    {
      static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                             "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          transfer.Transfer(data.m_Data[c * 4 + r], kNames[r * 4 + c]);
    }
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 64;
  static constexpr size_t kSwapUnit = 0;
};

// "ColorRGBA" version 2: one "rgba" word whose bytes are r, g, b, a in the stream
// on both byte orders, so a byte-swapping archive leaves it as stored.
template<>
struct SerializeTraits<ColorRGBA32>
{
  static const char* GetTypeString(const ColorRGBA32*) { return "ColorRGBA"; }
  template<class TransferFunction>
  static void Transfer(ColorRGBA32& data, TransferFunction& transfer)
  {
    if constexpr (IsDirectBinaryArchive<TransferFunction>::value)
      transfer.TransferWholeValueUnswapped(data);
    else if constexpr (!TransferFunction::kIsPPtrVisitor)
    {
      transfer.DeclareVersion(2);
      UInt32 word;
      std::memcpy(&word, &data, 4);
      // An archive that reverses words (flag 0x200) gets the word pre-reversed, so
      // the stream keeps r, g, b, a; a child it leaves alone comes back unchanged.
      bool swaps = (transfer.GetFlags() & kSwapEndianess) != 0;
      if (swaps)
        word = SwapEndianBytes32(word);
      transfer.TransferWithTypeString(word, "rgba", "UInt32", kHideInEditorMask);
      if (swaps)
        word = SwapEndianBytes32(word);
      if constexpr (TransferFunction::kIsReading)
      {
        std::memcpy(&data, &word, 4);
      }
    }
  }
  static constexpr bool kIsPlainData = true;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 1;
};

// "BitField" version 2: "m_Bits". Masks stored before version 2 that hold layer 5
// gain the upper sixteen layers.
template<>
struct SerializeTraits<BitField>
{
  static const char* GetTypeString(const BitField*) { return "BitField"; }
  template<class TransferFunction>
  static void Transfer(BitField& data, TransferFunction& transfer)
  {
    if constexpr (IsDirectBinaryArchive<TransferFunction>::value)
      transfer.TransferWholeValue(data);
    else if constexpr (!TransferFunction::kIsPPtrVisitor)
    {
      transfer.DeclareVersion(2);
      transfer.TransferWithTypeString(data.m_Bits, "m_Bits", "UInt32", kGenerateBitwiseDifferences);
      if constexpr (requires { transfer.IsStoredVersion(1); })
      {
        if (transfer.IsStoredVersion(1) && (data.m_Bits & 0x20u) != 0)
          data.m_Bits |= 0xFFFF0000u;
      }
    }
  }
  static constexpr bool kIsPlainData = true;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 4;
};

// "GradientNEW": eight "ColorRGBA" keys, sixteen "UInt16" times, two "UInt8"
// counts (66 bytes), then alignment to 4.
template<>
struct SerializeTraits<Gradient>
{
  static const char* GetTypeString(const Gradient*) { return "GradientNEW"; }
  template<class TransferFunction>
  static void Transfer(Gradient& data, TransferFunction& transfer)
  {
    if constexpr (!TransferFunction::kIsPPtrVisitor)
    {
      static const char* const kKeys[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
      static const char* const kColorTimes[8] = {"ctime0", "ctime1", "ctime2", "ctime3", "ctime4", "ctime5", "ctime6", "ctime7"};
      static const char* const kAlphaTimes[8] = {"atime0", "atime1", "atime2", "atime3", "atime4", "atime5", "atime6", "atime7"};
      for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.Transfer(data.m_Keys[i], kKeys[i]);
      for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.TransferWithTypeString(data.m_ColorTimes[i], kColorTimes[i], "UInt16");
      for (int i = 0; i < Gradient::kMaxKeys; ++i)
        transfer.TransferWithTypeString(data.m_AlphaTimes[i], kAlphaTimes[i], "UInt16");
      transfer.TransferWithTypeString(data.m_NumColorKeys, "m_NumColorKeys", "UInt8");
      transfer.TransferWithTypeString(data.m_NumAlphaKeys, "m_NumAlphaKeys", "UInt8");
      transfer.AlignTo4();
    }
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 68;
  static constexpr size_t kSwapUnit = 0;
};
