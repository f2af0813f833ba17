using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A text file of the game's data.
    public class TextAsset : Object
    {
        public extern string text
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public extern byte[] bytes
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            get;
        }

        public override string ToString() { return text; }
    }
}
