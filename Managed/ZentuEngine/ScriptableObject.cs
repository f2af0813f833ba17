using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    public class ScriptableObject : Object
    {
        // Made by `new`: the native side warns and makes the native part then.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ScriptableObject();

        // An object of the managed library that lives without a native part.
        internal ScriptableObject(bool managedOnly) {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject CreateInstance(string className);

        public static ScriptableObject CreateInstance(Type type) { return CreateInstanceFromType(type); }

        public static T CreateInstance<T>() where T : ScriptableObject { return (T)CreateInstance(typeof(T)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern ScriptableObject CreateInstanceFromType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetDirty(ScriptableObject self);
        public void SetDirty() { INTERNAL_CALL_SetDirty(this); }
    }
}
