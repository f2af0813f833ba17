using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public sealed class LightProbeGroup : Component
    {
        public extern Vector3[] probePositions { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
