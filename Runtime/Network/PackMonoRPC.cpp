/*
 * Turns a script method call into bits and back, and lets a script serialize its own state.
 * PackRPC looks the method up on each script of a GameObject, checks the arguments against the
 * declaration and writes them once. InvokeRPC walks the scripts in the same way on the receiving
 * side and stops at the first call that succeeds. The receiver decodes by its own method's
 * parameter types, so both peers need the same declaration. Script code may destroy the objects
 * involved, so after a call they are looked up by instance id before being used again.
 */
#include "Runtime/Network/PackMonoRPC.h"
#include <cmath>
#include <cstring>
#include <vector>
#include "Platform/Transport/BitStream.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/Binding/MonoFunctionTable.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedInvocation.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/StatePacker.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // These are the runtime's own element type codes as mono_type_get_type returns them, so the
  // numbers can't be chosen freely.
  enum ElementType { kTypeBoolean = 2, kTypeInt32 = 8, kTypeSingle = 12, kTypeString = 14, kTypeValueType = 17, kTypeSZArray = 29 };
  constexpr std::size_t kMaxRPCStringBytes = 4096;

  int ViewContext(NetworkView* view) { return view != nullptr ? view->GetInstanceID() : 0; }
  // What a remote peer's call causes is bounded like the manager's own errors.
  bool PeerLogAllowed(const EngineString& text)
  {
    // Without a manager there is nothing to limit the log, so the text is let through.
    const NetworkManager* manager = GetNetworkManagerPtr();
    return manager == nullptr || manager->AllowPeerLog(text.c_str());
  }
  void RPCError(const EngineString& text, NetworkView* view)
  {
    if (PeerLogAllowed(text))
      ErrorStringWithInstanceID(text, ViewContext(view));
  }

  // The 0 for a null type equals none of the codes above, so the switches below treat it as
  // unsupported.
  int TypeCodeOf(MonoType* type) { return type != nullptr ? gMono.mono_type_get_type(type) : 0; }
  EngineString TypeName(MonoType* type)
  {
    MonoClass* klass = type != nullptr ? gMono.mono_class_from_mono_type(type) : nullptr;
    return klass != nullptr ? GetMonoClassName(klass) : EngineString("?");
  }

  std::vector<MonoType*> Parameters(MonoMethod* method)
  {
    // Holds the declared parameters in order, without the instance the method runs on; the runtime
    // advances the iterator and returns null after the last one.
    std::vector<MonoType*> out;
    MonoMethodSignature* signature = gMono.mono_method_signature(method);
    void* iterator = nullptr;
    while (MonoType* type = gMono.mono_signature_get_params(signature, &iterator))
      out.push_back(type);
    return out;
  }

  void PackRPCString(StatePacker& packer, MonoString* string)
  {
    EngineString text = ConvertMonoStringToUTF8(string);
    if (text.size() > kMaxRPCStringBytes - 1)
      ErrorString("Strings sent via RPC calls may not be larger than 4096 UTF8 characters");
    packer.Serialize(text);
  }
}

// Has three results: 1 with the method set, 0 when the script is loaded but has no such method,
// and -1 after logging an error. Callers go on to the next script on 0 and give up the whole call
// on -1, so a same-named method lacking the attribute also blocks scripts that come after it.
int FindRPCMethod(MonoBehaviour* behaviour, const char* name, MonoMethod*& method, NetworkView* view)
{
  method = nullptr;
  if (behaviour == nullptr)
  {
    RPCError("RPC call failed because the observed object is not a script.", view);
    return -1;
  }
  MonoMethod* found = behaviour->FindMethod(name);
  if (found != nullptr)
  {
    if (MonoMethodHasAttribute(found, GetCommonScriptingClasses().rpc))
    {
      method = found;
      return 1;
    }
    RPCError(FormatToString("RPC call failed because the function '%s' in '%s' does not have the RPC attribute. You need to add the RPC attribute in front of the function declaration",
                            name, behaviour->GetScriptClassName().c_str()), view);
    return -1;
  }
  // A missing method means something only if the script has a managed instance; without one the
  // lookup proves nothing, so it counts as an error.
  if (behaviour->GetInstance() != nullptr)
    return 0;
  RPCError(FormatToString("RPC call failed because the script couldn't be loaded. The function was '%s'.", name), view);
  return -1;
}

// Checks the supplied arguments against the declaration and, with write set, packs them as it
// goes. With write clear the same checks run and the stream is left alone. A failure does not
// rewind the stream, so after false it may hold the earlier arguments and must not be sent as a
// complete call.
bool PackRPCArguments(MonoMethod* method, BitStream& stream, MonoArray* arguments, NetworkView* view, bool write)
{
  const CommonScriptingClasses& classes = GetCommonScriptingClasses();
  StatePacker packer(stream, false);
  const std::vector<MonoType*> parameters = Parameters(method);
  const int n = GetMonoArrayLengthOrZero(arguments);
  const int p = int(parameters.size());
  const char* methodName = GetMonoMethodName(method);
  // One argument fewer than declared is let through here, since the last parameter may be a
  // NetworkMessageInfo that the receiver fills in.
  if (n != p && n + 1 != p)
  {
    RPCError(FormatToString("Sending RPC '%s' failed because the number of supplied parameters doesn't match the rpc declaration. Expected %d but got %d parameters.", methodName, p, n), view);
    return false;
  }
  MonoObject** values = n > 0 ? GetMonoArrayElements<MonoObject*>(arguments) : nullptr;
  for (int i = 0; i < p; ++i)
  {
    MonoType* parameter = parameters[std::size_t(i)];
    const int code = TypeCodeOf(parameter);
    MonoClass* parameterClass = gMono.mono_class_from_mono_type(parameter);
    // Reached only when one argument is missing. For a method taking an int and a
    // NetworkMessageInfo, one supplied value gives n = 1 and p = 2: the int is packed at i = 0,
    // and i = 1 ends here with nothing written.
    if (i == n)
    {
      if (code == kTypeValueType && parameterClass == classes.networkMessageInfo)
        return true;
      RPCError(FormatToString("Sending RPC '%s' failed because the number of supplied parameters doesn't match the RPC declaration. Expected %d but got %d parameters.", methodName, p, n), view);
      return false;
    }
    MonoObject* argument = values[i];
    // The format has no mark for null, and the class lookup below needs an object.
    if (argument == nullptr)
    {
      RPCError(FormatToString("Sending RPC failed because '%s' parameter %d was null", methodName, i), view);
      return false;
    }
    MonoClass* argumentClass = gMono.mono_object_get_class(argument);
    MonoType* argumentType = gMono.mono_class_get_type(argumentClass);
    // The code alone can't tell one struct from another, as a Vector3 and a Quaternion are both
    // value types, so for those the classes must match too.
    if (TypeCodeOf(argumentType) != code || (code == kTypeValueType && argumentClass != parameterClass))
    {
      RPCError(FormatToString("Sending RPC failed because '%s' parameter %d didn't match the RPC declaration. Expected '%s' but got '%s'", methodName, i,
                              TypeName(parameter).c_str(), TypeName(argumentType).c_str()), view);
      return false;
    }
    // Strings and arrays are references and have no boxed value to take out; data stays null and
    // their cases use the argument itself.
    void* data = code != kTypeString && code != kTypeSZArray ? gMono.mono_object_unbox(argument) : nullptr;
    switch (code)
    {
      case kTypeBoolean:
        if (write)
        {
          bool value = *static_cast<std::uint8_t*>(data) != 0;
          packer.Serialize(value);
        }
        break;
      case kTypeInt32:
        if (write)
          packer.Serialize(*static_cast<int*>(data));
        break;
      case kTypeSingle:
        if (write)
          packer.Serialize(*static_cast<float*>(data), 0.0f);
        break;
      case kTypeString:
        if (write)
          PackRPCString(packer, reinterpret_cast<MonoString*>(argument));
        break;
      case kTypeValueType:
        // A value type is packed only if it is one of the four known here. A NetworkMessageInfo
        // supplied by the caller ends in the error branch, because the receiver makes its own.
        if (parameterClass == classes.networkPlayer)
        {
          if (write)
            packer.Serialize(*static_cast<int*>(data));
        }
        else if (parameterClass == classes.networkViewID)
        {
          if (write)
            packer.Serialize(*static_cast<NetworkViewID*>(data));
        }
        else if (parameterClass == classes.vector3)
        {
          if (write)
            packer.Serialize(*static_cast<Vector3f*>(data), 0.0f);
        }
        else if (parameterClass == classes.quaternion)
        {
          if (write)
            packer.Serialize(*static_cast<Quaternionf*>(data), 0.0f);
        }
        else
        {
          RPCError(FormatToString("Sending RPC failed because '%s' parameter %d (%s) is not supported.", methodName, i, TypeName(parameter).c_str()), view);
          return false;
        }
        break;
      case kTypeSZArray:
        if (write)
        {
          MonoArray* array = reinterpret_cast<MonoArray*>(argument);
          int length = GetMonoArrayLength(array);
          // The length goes ahead of the contents, because the receiver has to create its array
          // before it can fill it.
          packer.Serialize(length);
          packer.Serialize(GetMonoArrayElements<std::uint8_t>(array), length);
        }
        break;
      default:
        RPCError(FormatToString("Sending RPC failed because '%s' parameter %d (%s) is not supported.", methodName, i, TypeName(parameter).c_str()), view);
        return false;
    }
    // Tested after each parameter, so that the message can name the one that did not fit.
    if (write && !packer.IsOk())
    {
      RPCError(FormatToString("Sending RPC failed because '%s' parameter %d could not be written.", methodName, i), view);
      return false;
    }
  }
  return true;
}

// Packs one call for all scripts of the object. If two scripts declare the method, the first one
// writes the arguments and the second is only checked against them, so they are in the stream
// once. A mismatch in the second still fails the call, and the caller must then drop what the
// stream holds.
bool PackRPC(GameObject& go, const char* name, BitStream& stream, MonoArray* arguments, NetworkView* view)
{
  bool packed = false;
  for (int i = 0; i < go.GetComponentCount(); ++i)
  {
    if (go.GetComponentClassIDAtIndex(i) != ClassID::MonoBehaviour)
      continue;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(go.GetComponentAtIndex(i));
    MonoMethod* method = nullptr;
    const int found = FindRPCMethod(behaviour, name, method, view);
    if (found < 0)
      return false;
    if (found == 0)
      continue;
    if (!PackRPCArguments(method, stream, arguments, view, !packed))
      return false;
    packed = true;
  }
  // Still unset here only if no script had the method; the other failures have returned after
  // logging their own error.
  if (!packed)
    RPCError(FormatToString("RPC call failed because the function '%s' does not exist in the any script attached to'%s'", name, go.GetName()), view);
  return packed;
}

// Decodes the arguments by the method's parameter types and runs it on the behaviour. False means
// that the arguments didn't decode, the script has no instance or the method threw; InvokeRPC then
// tries the next script. After the invoke the behaviour reference may be dead, whatever the
// result.
bool UnpackAndInvokeRPC(MonoBehaviour& behaviour, MonoMethod* method, BitStream& stream, const TransportAddress& sender, const NetworkViewID& viewID,
                        std::uint64_t timestamp, NetworkView* view)
{
  const CommonScriptingClasses& classes = GetCommonScriptingClasses();
  StatePacker packer(stream, true);
  const std::vector<MonoType*> parameters = Parameters(method);
  // The runtime expects a pointer to the raw value for a value type, but the object itself for a
  // string or an array; the cases below fill this accordingly.
  std::vector<void*> arguments(parameters.size(), nullptr);
  // Room for every unboxed value; nothing here grows after the pointers are taken.
  std::vector<std::uint64_t> storage(parameters.size() * 3 + 1, 0);
  NetworkMessageInfo info;
  NetworkManager* manager = GetNetworkManagerPtr();
  // A timestamp of 2500 reaches the script as 2.5.
  info.timestamp = double(timestamp) / 1000.0;
  info.sender = manager != nullptr ? manager->FindPlayerIndexByAddress(sender) : -1;
  info.viewID = viewID;
  bool supported = true;
  for (std::size_t i = 0; i < parameters.size() && supported; ++i)
  {
    MonoType* parameter = parameters[i];
    MonoClass* parameterClass = gMono.mono_class_from_mono_type(parameter);
    void* slot = &storage[i * 3];
    switch (TypeCodeOf(parameter))
    {
      case kTypeBoolean:
      {
        bool value = false;
        packer.Serialize(value);
        *static_cast<std::uint8_t*>(slot) = value ? 1 : 0;
        arguments[i] = slot;
        break;
      }
      case kTypeInt32:
        packer.Serialize(*static_cast<int*>(slot));
        arguments[i] = slot;
        break;
      case kTypeSingle:
        packer.Serialize(*static_cast<float*>(slot), 0.0f);
        arguments[i] = slot;
        break;
      case kTypeString:
      {
        EngineString text;
        packer.Serialize(text);
        // The null after a failed read never reaches the script, as the check below the loop
        // refuses the call.
        arguments[i] = packer.IsOk() ? CreateMonoStringUTF8(text.c_str()) : nullptr;
        break;
      }
      case kTypeValueType:
        // A NetworkMessageInfo takes no bits from the stream: slot is turned to the local info,
        // matching the sender, which writes nothing for it.
        if (parameterClass == classes.networkPlayer)
          packer.Serialize(*static_cast<int*>(slot));
        else if (parameterClass == classes.networkViewID)
          packer.Serialize(*static_cast<NetworkViewID*>(slot));
        else if (parameterClass == classes.vector3)
          packer.Serialize(*static_cast<Vector3f*>(slot), 0.0f);
        else if (parameterClass == classes.quaternion)
          packer.Serialize(*static_cast<Quaternionf*>(slot), 0.0f);
        else if (parameterClass == classes.networkMessageInfo)
          slot = &info;
        else
          supported = false;
        arguments[i] = slot;
        break;
      case kTypeSZArray:
      {
        int length = 0;
        packer.Serialize(length);
        // The length comes from the wire: it must fit the bits that are left before
        // any managed array is made for it.
        if (!packer.IsOk() || length < 0 || std::size_t(length) > stream.GetNumberOfUnreadBits() / 8)
        {
          // With 80 bits left, a length of 11 is refused and 10 passes. The break leaves just the
          // switch; the cleared flag is what ends the loop.
          supported = false;
          break;
        }
        MonoArray* array = gMono.mono_array_new(gMono.mono_domain_get(), classes.byteClass, std::uintptr_t(length));
        packer.Serialize(GetMonoArrayElements<std::uint8_t>(array), length);
        arguments[i] = array;
        break;
      }
      default:
        supported = false;
        break;
    }
  }
  MonoObject* instance = behaviour.GetInstance();
  // Decoding errors are gathered here, before any script code runs, so a method is never started
  // with part of its arguments.
  if (!packer.IsOk() || !supported || instance == nullptr)
  {
    RPCError(FormatToString("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '%s' of '%s'.",
                            GetMonoMethodName(method), behaviour.GetScriptClassName().c_str()), view);
    return false;
  }
  MonoObject* exception = nullptr;
  // The call may destroy the behaviour: only its id is used afterwards.
  const int behaviourID = behaviour.GetInstanceID();
  // A managed exception comes back through the last argument instead of unwinding through this
  // function, so it has to be tested before the result is used.
  MonoObject* result = gMono.mono_runtime_invoke(method, instance, arguments.empty() ? nullptr : arguments.data(), &exception);
  if (exception != nullptr)
  {
    LogManagedException(exception, behaviourID);
    return false;
  }
  // The id lookup must come first, since calling into a destroyed behaviour would use freed
  // memory. A returned object is offered as a coroutine, which lets an RPC method be one.
  if (result != nullptr && FindObjectByInstanceID(behaviourID) != nullptr)
    behaviour.StartCoroutineIfEnumerator(method, result);
  return true;
}

void InvokeRPC(GameObject& go, const char* name, BitStream& stream, const TransportAddress& sender, const NetworkViewID& viewID, std::uint64_t timestamp,
               NetworkView* view)
{
  // The offset and the ids are taken before any script runs: each script decodes from the same
  // place, and a destroyed object can't be asked for its id.
  const std::size_t start = stream.GetReadOffset();
  const int goID = go.GetInstanceID();
  const int viewInstance = view != nullptr ? view->GetInstanceID() : 0;
  const EngineString goName = go.GetName();
  bool found = false;
  for (int i = 0; i < go.GetComponentCount(); ++i)
  {
    if (go.GetComponentClassIDAtIndex(i) != ClassID::MonoBehaviour)
      continue;
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(go.GetComponentAtIndex(i));
    MonoMethod* method = nullptr;
    const int result = FindRPCMethod(behaviour, name, method, view);
    if (result < 0)
      return;
    if (result == 0)
      continue;
    found = true;
    // An earlier script may have consumed part of the arguments before failing, so the next one
    // has to start over.
    stream.SetReadOffset(start);
    const int behaviourID = behaviour->GetInstanceID();
    if (UnpackAndInvokeRPC(*behaviour, method, stream, sender, viewID, timestamp, view))
      return;
    // The failed call may have destroyed what it ran on.
    if (FindObjectByInstanceID(goID) == nullptr || FindObjectByInstanceID(behaviourID) == nullptr)
      return;
    // The view serves only as context for error messages here, so losing it does not stop the
    // search; it is just no longer passed on.
    if (viewInstance != 0 && FindObjectByInstanceID(viewInstance) == nullptr)
      view = nullptr;
  }
  // A method that was found but failed has already logged its own error; this message is for a
  // name that no script knows.
  if (!found)
  {
    const EngineString text = FormatToString("RPC call failed because the function '%s' does not exist in any script attached to'%s'", name, goName.c_str());
    if (PeerLogAllowed(text))
      ErrorString(text);
  }
}

// Runs the script's serialize callback with a managed stream object that wraps the packer. The
// same path serves both reading and writing, as the direction lies in the packer. An inactive
// object or a script without the callback returns early and leaves the packer untouched.
void SerializeScriptState(MonoBehaviour& behaviour, StatePacker& packer, const NetworkMessageInfo& info)
{
  GameObject* go = behaviour.GetGameObjectPtr();
  MonoObject* instance = behaviour.GetInstance();
  MonoMethod* method = behaviour.GetMethod(kSerializeNetView);
  const CommonScriptingClasses& classes = GetCommonScriptingClasses();
  if (go == nullptr || !go->IsActive() || instance == nullptr || method == nullptr || classes.bitStream == nullptr)
    return;
  MonoObject* stream = gMono.mono_object_new(gMono.mono_domain_get(), classes.bitStream);
  MonoClassField* pointer = gMono.mono_class_get_field_from_name(classes.bitStream, "m_Ptr");
  if (stream == nullptr || pointer == nullptr)
    return;
  // The field setter takes the address of the value to store, hence a pointer to this local, which
  // itself holds the packer's address.
  void* native = &packer;
  gMono.mono_field_set_value(stream, pointer, &native);
  // The invoke takes non-const pointers, so the script is handed a copy and the caller's info
  // stays as it was.
  NetworkMessageInfo copy = info;
  void* arguments[2] = {stream, &copy};
  MonoObject* exception = nullptr;
  // The callback may destroy the behaviour (Network.Destroy of its own object).
  const int behaviourID = behaviour.GetInstanceID();
  gMono.mono_runtime_invoke(method, instance, arguments, &exception);
  // A script that keeps the stream reaches no packer afterwards.
  native = nullptr;
  // Done before the exception is looked at, so the link is cut whether or not the callback threw;
  // the packer belongs to the caller and may be gone soon after.
  gMono.mono_field_set_value(stream, pointer, &native);
  if (exception != nullptr)
    LogManagedException(exception, behaviourID);
}
