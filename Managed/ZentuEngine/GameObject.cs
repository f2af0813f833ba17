using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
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
        public extern NetworkView networkView { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component GetComponentByName(string type);
        public Component GetComponent(string type) { return GetComponentByName(type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component[] GetComponentsInternal(Type type, bool useSearchTypeAsArrayReturnType, bool recursive, bool includeInactive);

        public Component[] GetComponents(Type type) { return GetComponentsInternal(type, false, false, true); }
        public T[] GetComponents<T>() where T : Component { return (T[])GetComponentsInternal(typeof(T), true, false, true); }
        public Component[] GetComponentsInChildren(Type type) { return GetComponentsInternal(type, false, true, false); }
        public Component[] GetComponentsInChildren(Type type, bool includeInactive) { return GetComponentsInternal(type, false, true, includeInactive); }
        public T[] GetComponentsInChildren<T>() where T : Component { return (T[])GetComponentsInternal(typeof(T), true, true, false); }

        public extern bool active
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
            [MethodImpl(MethodImplOptions.InternalCall)]
            set;
        }

        public GameObject(string name) { Internal_CreateGameObject(this, name); }
        public GameObject() { Internal_CreateGameObject(this, null); }
        public GameObject(string name, params Type[] components)
        {
            Internal_CreateGameObject(this, name);
            foreach (Type t in components)
                AddComponent(t);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Internal_CreateGameObject(GameObject mono, string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject CreatePrimitive(PrimitiveType type);

        public extern bool isStatic { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        internal extern bool isStaticBatchable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern Camera camera { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Light light { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Animation animation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rigidbody rigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Collider collider { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ConstantForce constantForce { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern HingeJoint hingeJoint { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ParticleEmitter particleEmitter { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioSource audio { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Renderer renderer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUIText guiText { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUITexture guiTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUIElement guiElement { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern int layer { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SetActiveRecursively(bool state);

        public extern string tag { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject FindGameObjectWithTag(string tag);
        public static GameObject FindWithTag(string tag) { return FindGameObjectWithTag(tag); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject[] FindGameObjectsWithTag(string tag);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern GameObject Find(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component AddComponent(string className);

        [MethodImpl(MethodImplOptions.InternalCall)]
        extern Component Internal_AddComponentWithType(Type componentType);
        public Component AddComponent(Type componentType) { return Internal_AddComponentWithType(componentType); }
        public T AddComponent<T>() where T : Component { return AddComponent(typeof(T)) as T; }

        // Kept so old scripts compile; both only say what to use instead.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void SampleAnimation(AnimationClip animation, float time);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void PlayAnimation(Object animation);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void StopAnimation();

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        // The native side answers whether some behaviour had the method.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool SendMessage(GameObject self, string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool BroadcastMessage(GameObject self, string methodName, object parameter, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool SendMessageUpwards(GameObject self, string methodName, object value, SendMessageOptions options);

        internal static void ReportNoReceiver(string kind, string methodName, SendMessageOptions options, Object context)
        {
            if (options == SendMessageOptions.RequireReceiver)
                Debug.LogError(kind + " " + methodName + " has no receiver!", context);
        }

        public void SendMessage(string methodName, object value, SendMessageOptions options)
        {
            if (!SendMessage(this, methodName, value, options))
                ReportNoReceiver("SendMessage", methodName, options, this);
        }
        public void SendMessage(string methodName) { SendMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, object value) { SendMessage(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, SendMessageOptions options) { SendMessage(methodName, null, options); }

        public void BroadcastMessage(string methodName, object parameter, SendMessageOptions options)
        {
            if (!BroadcastMessage(this, methodName, parameter, options))
                ReportNoReceiver("BroadcastMessage", methodName, options, this);
        }
        public void BroadcastMessage(string methodName) { BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, object parameter) { BroadcastMessage(methodName, parameter, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, SendMessageOptions options) { BroadcastMessage(methodName, null, options); }

        public void SendMessageUpwards(string methodName, object value, SendMessageOptions options)
        {
            if (!SendMessageUpwards(this, methodName, value, options))
                ReportNoReceiver("SendMessageUpwards", methodName, options, this);
        }
        public void SendMessageUpwards(string methodName) { SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, object value) { SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, SendMessageOptions options) { SendMessageUpwards(methodName, null, options); }
    }
}
