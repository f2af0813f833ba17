using System;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public struct BoneWeight
    {
        float m_Weight0, m_Weight1, m_Weight2, m_Weight3;
        int m_BoneIndex0, m_BoneIndex1, m_BoneIndex2, m_BoneIndex3;
    }
}
