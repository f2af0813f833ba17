using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    public class MonoBehaviour : Behaviour
    {
        public MonoBehaviour() { Internal_CheckConstruction(this); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CheckConstruction(MonoBehaviour self);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Invoke(string methodName, float time);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void InvokeRepeating(string methodName, float time, float repeatRate);

        public void CancelInvoke() { Internal_CancelInvokeAll(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void CancelInvoke(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void Internal_CancelInvokeAll();

        public bool IsInvoking() { return Internal_IsInvokingAll(); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool IsInvoking(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern bool Internal_IsInvokingAll();

        public Coroutine StartCoroutine(IEnumerator routine) { return StartCoroutine_Auto(routine); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine_Auto(IEnumerator routine);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Coroutine StartCoroutine(string methodName, object value);
        public Coroutine StartCoroutine(string methodName) { return StartCoroutine(methodName, null); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopCoroutine(string methodName);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAllCoroutines();

        public extern bool useGUILayout
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public static void print(object message) { Debug.Log(message); }
    }

    public class ScriptableObject : Object
    {
        // Made by `new`: the native side warns and makes the native part then.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern ScriptableObject();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern ScriptableObject CreateInstance(string className);

        public static ScriptableObject CreateInstance(Type type) { return CreateInstanceFromType(type); }

        public static T CreateInstance<T>() where T : ScriptableObject { return (T)CreateInstance(typeof(T)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern ScriptableObject CreateInstanceFromType(Type type);
    }

    public class YieldInstruction {}

    [StructLayout(LayoutKind.Sequential)]
    public sealed class WaitForSeconds : YieldInstruction
    {
        internal float m_Seconds;
        public WaitForSeconds(float seconds) { m_Seconds = seconds; }
    }

    public sealed class WaitForFixedUpdate : YieldInstruction {}
    public sealed class WaitForEndOfFrame : YieldInstruction {}

    // Handle of a running coroutine; the native record lives while this does.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class Coroutine : YieldInstruction
    {
        internal IntPtr m_Ptr;
        Coroutine() {}

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void ReleaseCoroutine();

        ~Coroutine() { ReleaseCoroutine(); }
    }

    [StructLayout(LayoutKind.Sequential)]
    public class AsyncOperation : YieldInstruction
    {
        internal IntPtr m_Ptr;

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern void InternalDestroy();

        ~AsyncOperation() { InternalDestroy(); }

        public extern bool isDone
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern float progress
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern int priority
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public extern bool allowSceneActivation
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }
    }

    // AssetBundle.LoadAsync's request: the asset, once loaded.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleRequest : AsyncOperation
    {
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;

        public Object asset { get { return m_AssetBundle != null ? m_AssetBundle.Load(m_Path, m_Type) : null; } }
    }

    // AssetBundle.CreateFromMemory's request: the bundle, once made (null before, or when the bytes were no bundle).
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleCreateRequest : AsyncOperation
    {
        public extern AssetBundle assetBundle { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class ImageEffectOpaque : Attribute {}

    [AttributeUsage(AttributeTargets.Method)]
    public sealed class ImageEffectTransformsToLDR : Attribute {}

    [AttributeUsage(AttributeTargets.Field)]
    public sealed class SerializeField : Attribute {}

    [AttributeUsage(AttributeTargets.Field)]
    public sealed class HideInInspector : Attribute {}

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SerializePrivateVariables : Attribute {}

    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequireComponent : Attribute
    {
        public Type m_Type0;
        public Type m_Type1;
        public Type m_Type2;
        public RequireComponent(Type requiredComponent) { m_Type0 = requiredComponent; }
        public RequireComponent(Type requiredComponent, Type requiredComponent2) { m_Type0 = requiredComponent; m_Type1 = requiredComponent2; }
        public RequireComponent(Type requiredComponent, Type requiredComponent2, Type requiredComponent3) { m_Type0 = requiredComponent; m_Type1 = requiredComponent2; m_Type2 = requiredComponent3; }
    }

    [AttributeUsage(AttributeTargets.Class)]
    public sealed class ExecuteInEditMode : Attribute {}
}
