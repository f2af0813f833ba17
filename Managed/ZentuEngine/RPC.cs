using System;

namespace ZentuEngine
{
    // Marks a script method that NetworkView.RPC may call on other peers.
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = true)]
    public sealed class RPC : Attribute
    {
    }
}
