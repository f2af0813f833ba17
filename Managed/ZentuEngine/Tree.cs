using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // A tree placed as a game object; its renderer gets the wind before it draws.
    public sealed class Tree : Component
    {
        public extern ScriptableObject data { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
