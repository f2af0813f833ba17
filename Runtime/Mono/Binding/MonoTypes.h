#pragma once
// The scripting runtime's types as the engine sees them: opaque handles, plus the
// few object layouts the engine reads directly. Our own declarations; the
// runtime is reached only through the function table (MonoFunctionTable.h).

#include <cstddef>
#include <cstdint>

struct MonoDomain;
struct MonoAssembly;
struct MonoImage;
struct MonoClass;
struct MonoMethod;
struct MonoClassField;
struct MonoType;
struct MonoMethodSignature;
struct MonoVTable;
struct MonoThread;
struct MonoProperty;
struct MonoCustomAttrInfo;
struct MonoAssemblyName;
struct MonoReflectionType;
struct MonoReflectionMethod;
struct MonoReflectionAssembly;

typedef std::int32_t mono_bool;
typedef std::uint8_t mono_byte;
typedef char16_t mono_unichar2;

// Every managed object starts with this header.
struct MonoObject
{
  MonoVTable* vtable;
  void* synchronisation;
};

struct MonoException : MonoObject {};

// Length in UTF-16 units, then the units.
struct MonoString : MonoObject
{
  std::int32_t length;
  mono_unichar2 chars[1];
};

// One-dimensional arrays have null bounds; the count is read as 32 bits.
struct MonoArray : MonoObject
{
  void* bounds;
  std::uintptr_t maxLength;
  alignas(8) unsigned char vector[1];
};

// A System Type object: its first field is the runtime type handle.
struct MonoReflectionTypeObject : MonoObject
{
  MonoType* type;
};

// Storage for a parsed assembly name (the runtime's record fits well inside).
struct MonoAssemblyNameStorage
{
  alignas(16) unsigned char bytes[256];
};

// The value of a boxed object follows the header.
inline void* BoxedValueAddress(MonoObject* object)
{
  return reinterpret_cast<char*>(object) + sizeof(MonoObject);
}

// Image open and assembly load status: 0 is success.
enum MonoImageOpenStatus
{
  MONO_IMAGE_OK = 0,
  MONO_IMAGE_ERROR_ERRNO,
  MONO_IMAGE_MISSING_ASSEMBLYREF,
  MONO_IMAGE_IMAGE_INVALID
};

// ECMA-335 element types.
enum MonoTypeEnum
{
  MONO_TYPE_END = 0x00, MONO_TYPE_VOID = 0x01, MONO_TYPE_BOOLEAN = 0x02, MONO_TYPE_CHAR = 0x03,
  MONO_TYPE_I1 = 0x04, MONO_TYPE_U1 = 0x05, MONO_TYPE_I2 = 0x06, MONO_TYPE_U2 = 0x07,
  MONO_TYPE_I4 = 0x08, MONO_TYPE_U4 = 0x09, MONO_TYPE_I8 = 0x0a, MONO_TYPE_U8 = 0x0b,
  MONO_TYPE_R4 = 0x0c, MONO_TYPE_R8 = 0x0d, MONO_TYPE_STRING = 0x0e, MONO_TYPE_PTR = 0x0f,
  MONO_TYPE_BYREF = 0x10, MONO_TYPE_VALUETYPE = 0x11, MONO_TYPE_CLASS = 0x12, MONO_TYPE_VAR = 0x13,
  MONO_TYPE_ARRAY = 0x14, MONO_TYPE_GENERICINST = 0x15, MONO_TYPE_TYPEDBYREF = 0x16,
  MONO_TYPE_I = 0x18, MONO_TYPE_U = 0x19, MONO_TYPE_FNPTR = 0x1b, MONO_TYPE_OBJECT = 0x1c,
  MONO_TYPE_SZARRAY = 0x1d, MONO_TYPE_MVAR = 0x1e, MONO_TYPE_ENUM = 0x55
};

typedef void (*MonoGFunc)(void* data, void* userData);
typedef const char* (*MonoFindPluginCallback)(const char* name);
typedef mono_bool (*MonoCoreClrPlatformCallback)(const char* imageName);
typedef void (*MonoPrintCallback)(const char* text, mono_bool isStandardOutput);
typedef mono_bool (*MonoStackWalkCallback)(MonoMethod* method, std::int32_t nativeOffset, std::int32_t ilOffset, mono_bool managed, void* data);
