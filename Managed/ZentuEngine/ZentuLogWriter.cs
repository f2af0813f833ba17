using System;
using System.IO;
using System.Runtime.CompilerServices;
using System.Text;

namespace ZentuEngine
{
    // The scripts' standard output: text goes to the player's console and log file.
    public class ZentuLogWriter : TextWriter
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void WriteStringToZentuLog(string s);

        public static void Init() { Console.SetOut(new ZentuLogWriter()); }

        public override Encoding Encoding { get { return Encoding.UTF8; } }
        public override void Write(char value) { WriteStringToZentuLog(value.ToString()); }
        public override void Write(string s) { WriteStringToZentuLog(s); }
    }
}
