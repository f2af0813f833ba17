using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public sealed class PlayerPrefsException : Exception
    {
        public PlayerPrefsException(string error) : base(error) {}
    }
}
