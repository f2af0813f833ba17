using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public class Component : Object
    {
        public extern GameObject gameObject
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern Camera camera { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Light light { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Animation animation { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Rigidbody rigidbody { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Collider collider { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ConstantForce constantForce { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern HingeJoint hingeJoint { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ParticleEmitter particleEmitter { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern ParticleSystem particleSystem { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern AudioSource audio { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern Renderer renderer { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUIText guiText { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUITexture guiTexture { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern GUIElement guiElement { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern NetworkView networkView { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public extern bool active { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public extern string tag { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool CompareTag(string tag);

        public extern Transform transform
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component GetComponent(Type type);
        public T GetComponent<T>() where T : Component { return GetComponent(typeof(T)) as T; }
        public Component GetComponent(string type) { return gameObject.GetComponent(type); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponents(Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Component[] GetComponentsWithCorrectReturnType(Type type);
        public T[] GetComponents<T>() where T : Component { return (T[])GetComponentsWithCorrectReturnType(typeof(T)); }

        public Component[] GetComponentsInChildren(Type type) { return gameObject.GetComponentsInChildren(type); }
        public Component[] GetComponentsInChildren(Type type, bool includeInactive) { return gameObject.GetComponentsInChildren(type, includeInactive); }

        // The native side answers whether some behaviour had the method.
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool SendMessage(Component self, string methodName, object value, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool BroadcastMessage(Component self, string methodName, object parameter, SendMessageOptions options);
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern bool SendMessageUpwards(Component self, string methodName, object value, SendMessageOptions options);

        public void SendMessage(string methodName, object value, SendMessageOptions options)
        {
            if (!SendMessage(this, methodName, value, options))
                GameObject.ReportNoReceiver("SendMessage", methodName, options, this);
        }
        public void SendMessage(string methodName) { SendMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, object value) { SendMessage(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessage(string methodName, SendMessageOptions options) { SendMessage(methodName, null, options); }

        public void BroadcastMessage(string methodName, object parameter, SendMessageOptions options)
        {
            if (!BroadcastMessage(this, methodName, parameter, options))
                GameObject.ReportNoReceiver("BroadcastMessage", methodName, options, this);
        }
        public void BroadcastMessage(string methodName) { BroadcastMessage(methodName, null, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, object parameter) { BroadcastMessage(methodName, parameter, SendMessageOptions.RequireReceiver); }
        public void BroadcastMessage(string methodName, SendMessageOptions options) { BroadcastMessage(methodName, null, options); }

        public void SendMessageUpwards(string methodName, object value, SendMessageOptions options)
        {
            if (!SendMessageUpwards(this, methodName, value, options))
                GameObject.ReportNoReceiver("SendMessageUpwards", methodName, options, this);
        }
        public void SendMessageUpwards(string methodName) { SendMessageUpwards(methodName, null, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, object value) { SendMessageUpwards(methodName, value, SendMessageOptions.RequireReceiver); }
        public void SendMessageUpwards(string methodName, SendMessageOptions options) { SendMessageUpwards(methodName, null, options); }
    }
}
