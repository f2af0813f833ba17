using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A font asset: a glyph texture and its material, or a dynamic font drawn from system fonts.
    public sealed class Font : Object
    {
        public extern Material material { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // The system fonts a dynamic font asks for, in order.
        public extern string[] fontNames { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool HasCharacter(char c);
    }
}
