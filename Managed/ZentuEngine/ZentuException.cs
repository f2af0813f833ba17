using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    public class ZentuException : Exception
    {
        public ZentuException() : base("A Zentu Runtime error occurred!") {}
        public ZentuException(string message) : base(message) {}
        public ZentuException(string message, Exception innerException) : base(message, innerException) {}
    }
}
