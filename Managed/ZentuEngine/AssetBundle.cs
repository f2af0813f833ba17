using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A set of assets packed into one file, opened at run time.
    public sealed class AssetBundle : Object
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern AssetBundle CreateFromFile(string path);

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

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern Object[] LoadAll(Type type);

        public Object[] LoadAll() { return LoadAll(typeof(Object)); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Unload(bool unloadAllLoadedObjects);
    }
}
