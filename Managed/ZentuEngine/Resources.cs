using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // Assets placed under a resources folder, loaded by path; built-in objects by name.
    public sealed class Resources
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object Load(string path, Type systemTypeInstance);

        public static Object Load(string path) { return Load(path, typeof(Object)); }

        public static T Load<T>(string path) where T : Object { return Load(path, typeof(T)) as T; }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] LoadAll(string path, Type systemTypeInstance);

        public static Object[] LoadAll(string path) { return LoadAll(path, typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object GetBuiltinResource(Type type, string path);

        // Null in the player: assets are found by path only in the editor.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object LoadAssetAtPath(string assetPath, Type type);

        // Unloads the assets nothing refers to any more, once the operation is done.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AsyncOperation UnloadUnusedAssets();

        // Every loaded object of the type, hidden ones included.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Object[] FindObjectsOfTypeAll(Type type);
    }
}
