using System;
using System.Collections;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // AssetBundle.LoadAsync's request: the asset, once loaded.
    [StructLayout(LayoutKind.Sequential)]
    public sealed class AssetBundleRequest : AsyncOperation
    {
        internal AssetBundle m_AssetBundle;
        internal string m_Path;
        internal Type m_Type;

        public Object asset { get { return m_AssetBundle != null ? m_AssetBundle.Load(m_Path, m_Type) : null; } }
    }
}
