using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public sealed class FixedJoint : Joint
    {
    }
}
