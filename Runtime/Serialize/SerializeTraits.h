#pragma once
// How each type takes part in a transfer: its serialized type name and its one
// transfer routine, shared by every archive kind.
//
// A class describes itself with
//   static const char* GetTypeString();
//   template<class TransferFunction> void Transfer(TransferFunction& transfer);
// and the archive's Transfer(value, "m_Name", metaFlags) does the rest.

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Serialize/TransferFlags.h"

template<class T>
struct SerializeTraits
{
  static const char* GetTypeString(const T*) { return T::GetTypeString(); }
  template<class TransferFunction>
  static void Transfer(T& data, TransferFunction& transfer) { data.Transfer(transfer); }
  // The stream form equals the memory form in native byte order, so arrays of it
  // can be read and written in one block.
  static constexpr bool kIsPlainData = false;
  // Fewest stream bytes one value takes: bounds counts read from data.
  static constexpr size_t kMinimumStreamSize = 0;
  // For plain data: the width of the words a byte-swapped read reverses (1: none),
  // so arrays of it can be read in one block and swapped in place; 0: element by element.
  static constexpr size_t kSwapUnit = 0;
};

// Primitives: their bytes, under a fixed type name.
#define ENGINE_SERIALIZE_BASIC_TYPE(TYPE, NAME) \
  template<> \
  struct SerializeTraits<TYPE> \
  { \
    static const char* GetTypeString(const TYPE*) { return NAME; } \
    template<class TransferFunction> \
    static void Transfer(TYPE& data, TransferFunction& transfer) { transfer.TransferBasicData(data); } \
    static constexpr bool kIsPlainData = true; \
    static constexpr size_t kMinimumStreamSize = sizeof(TYPE); \
    static constexpr size_t kSwapUnit = sizeof(TYPE); \
  };

ENGINE_SERIALIZE_BASIC_TYPE(bool, "bool")
ENGINE_SERIALIZE_BASIC_TYPE(char, "char")
ENGINE_SERIALIZE_BASIC_TYPE(signed char, "SInt8")
ENGINE_SERIALIZE_BASIC_TYPE(unsigned char, "UInt8")
ENGINE_SERIALIZE_BASIC_TYPE(short, "SInt16")
ENGINE_SERIALIZE_BASIC_TYPE(unsigned short, "UInt16")
ENGINE_SERIALIZE_BASIC_TYPE(int, "int")
ENGINE_SERIALIZE_BASIC_TYPE(unsigned int, "unsigned int")
ENGINE_SERIALIZE_BASIC_TYPE(long, "SInt64")
ENGINE_SERIALIZE_BASIC_TYPE(unsigned long, "UInt64")
ENGINE_SERIALIZE_BASIC_TYPE(long long, "SInt64")
ENGINE_SERIALIZE_BASIC_TYPE(unsigned long long, "UInt64")
ENGINE_SERIALIZE_BASIC_TYPE(float, "float")
ENGINE_SERIALIZE_BASIC_TYPE(double, "double")

// Strings: "string", the characters as an array of "char" (meta flag 0x1), then
// alignment to 4.
template<class Traits, class Allocator>
struct SerializeTraits<std::basic_string<char, Traits, Allocator> >
{
  typedef std::basic_string<char, Traits, Allocator> value_type;
  static const char* GetTypeString(const value_type*) { return "string"; }
  template<class TransferFunction>
  static void Transfer(value_type& data, TransferFunction& transfer)
  {
    transfer.TransferSTLStyleArray(data, kHideInEditorMask);
    transfer.AlignTo4();
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 0;
};

// Sequences: "vector" of "data" elements; byte vectors align after their bytes.
template<class Container, class T>
struct SequenceSerializeTraits
{
  typedef Container value_type;
  static const char* GetTypeString(const value_type*) { return "vector"; }
  template<class TransferFunction>
  static void Transfer(value_type& data, TransferFunction& transfer)
  {
    transfer.TransferSTLStyleArray(data);
    if constexpr (sizeof(T) == 1 && SerializeTraits<T>::kIsPlainData)
      transfer.AlignTo4();
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 0;
};

template<class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator> > : SequenceSerializeTraits<std::vector<T, Allocator>, T> {};

// The engine's growable array: the same "vector" form. Declared only, so this
// header does not pull the container in.
template<class T> class dynamic_array;

template<class T>
struct SerializeTraits<dynamic_array<T> > : SequenceSerializeTraits<dynamic_array<T>, T> {};

template<class First, class Second>
struct SerializeTraits<std::pair<First, Second> >
{
  typedef std::pair<First, Second> value_type;
  static const char* GetTypeString(const value_type*) { return "pair"; }
  template<class TransferFunction>
  static void Transfer(value_type& data, TransferFunction& transfer)
  {
    transfer.Transfer(data.first, "first");
    transfer.Transfer(data.second, "second");
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = SerializeTraits<First>::kMinimumStreamSize + SerializeTraits<Second>::kMinimumStreamSize;
  static constexpr size_t kSwapUnit = 0;
};

// Maps: "map", an array of "pair" elements.
template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator> >
{
  typedef std::map<Key, Value, Compare, Allocator> value_type;
  static const char* GetTypeString(const value_type*) { return "map"; }
  template<class TransferFunction>
  static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 0;
};

// Ordered multimaps take the same "map" form; equal keys keep the order read.
template<class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator> >
{
  typedef std::multimap<Key, Value, Compare, Allocator> value_type;
  static const char* GetTypeString(const value_type*) { return "map"; }
  template<class TransferFunction>
  static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleMap(data); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 0;
};

template<class Key, class Compare, class Allocator>
struct SerializeTraits<std::set<Key, Compare, Allocator> >
{
  typedef std::set<Key, Compare, Allocator> value_type;
  static const char* GetTypeString(const value_type*) { return "set"; }
  template<class TransferFunction>
  static void Transfer(value_type& data, TransferFunction& transfer) { transfer.TransferSTLStyleSet(data); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 0;
};

template<class T>
inline const char* GetSerializeTypeString(const T& data) { return SerializeTraits<T>::GetTypeString(&data); }
