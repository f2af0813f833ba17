using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // Every engine object's script wrapper. The native side reads and writes the
    // first two fields directly: keep them first and in this order.
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        int m_InstanceID;
        IntPtr m_CachedPtr;

        public int GetInstanceID() { return m_InstanceID; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool CompareBaseObjects(Object lhs, Object rhs);

        public override bool Equals(object other) { return CompareBaseObjects(this, other as Object); }
        public override int GetHashCode() { return m_InstanceID; }

        public static bool operator ==(Object x, Object y) { return CompareBaseObjects(x, y); }
        public static bool operator !=(Object x, Object y) { return !CompareBaseObjects(x, y); }
        public static implicit operator bool(Object exists) { return !CompareBaseObjects(exists, null); }

        public extern string name
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Object obj, float t);
        public static void Destroy(Object obj) { Destroy(obj, 0.0f); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DestroyImmediate(Object obj, bool allowDestroyingAssets);
        public static void DestroyImmediate(Object obj) { DestroyImmediate(obj, false); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void DontDestroyOnLoad(Object target);

        public override string ToString() { return ToString(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern string ToString(Object obj);
    }

    public class Component : Object
    {
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern GameObject gameObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() where T : Component { return GetComponent(typeof(T)) as T; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponentsWithCorrectReturnType(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);
        public void SendMessage(string methodName) { SendMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, object value) { SendMessage(methodName, value, SendMessageOptions.RequireReceiver); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void BroadcastMessage(string methodName, object parameter, SendMessageOptions options);
        public void BroadcastMessage(string methodName) { BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessageUpwards(string methodName, object value, SendMessageOptions options);
        public void SendMessageUpwards(string methodName) { SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver); }
    }

    public enum SendMessageOptions
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1
    }

    public class Behaviour : Component
    {
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }

    public sealed class GameObject : Object
    {
        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);

        public T GetComponent<T>() where T : Component { return GetComponent(typeof(T)) as T; }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SendMessage(string methodName, object value, SendMessageOptions options);
        public void SendMessage(string methodName) { SendMessage(methodName, null, SendMessageOptions.RequireReceiver); }
    }

    public class TextAsset : Object
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public override string ToString() { return text; }
    }

    public class Texture : Object {}
    public class Texture2D : Texture {}
    public class Cubemap : Texture {}
    public class RenderTexture : Texture {}
    public class Camera : Behaviour {}

    public class ZentuException : Exception
    {
        public ZentuException() : base("A Zentu Runtime error occurred!") {}
        public ZentuException(string message) : base(message) {}
        public ZentuException(string message, Exception innerException) : base(message, innerException) {}
    }
}
