using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A set of assets packed into one file, opened at run time.
    public sealed class AssetBundle : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

        // Decoded on the loading thread; wait on the request, then take its assetBundle.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundleCreateRequest CreateFromMemory(byte[] binary);

        public extern Object mainAsset
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern bool Contains(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object Load(string name, Type type);

        public Object Load(string name) { return Load(name, typeof(Object)); }

        // Loads the named asset on the loading thread; the request's asset once done.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern AssetBundleRequest LoadAsync(string name, Type type);

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        public Object[] LoadAll() { return LoadAll(typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}
