using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum ShadowProjection { CloseFit = 0, StableFit = 1 }
    public enum BlendWeights { OneBone = 1, TwoBones = 2, FourBones = 4 }

    // The game's quality levels: which one is current, and the current one's values
    // (changed in memory only; the chosen level is kept in the player preferences).
    public sealed class QualitySettings : Object
    {
        public static extern string[] names { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern int GetQualityLevel();
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void SetQualityLevel(int index, bool applyExpensiveChanges);
        public static void SetQualityLevel(int index) { SetQualityLevel(index, true); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void IncreaseLevel(bool applyExpensiveChanges);
        public static void IncreaseLevel() { IncreaseLevel(false); }
        [MethodImpl(MethodImplOptions.InternalCall)] public static extern void DecreaseLevel(bool applyExpensiveChanges);
        public static void DecreaseLevel() { DecreaseLevel(false); }
        public static extern int currentLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
        public static extern int masterTextureLimit { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int anisotropicFiltering { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // Frames the device may run ahead, -1..10 (-1: the driver's choice).
        public static extern int maxQueuedFrames { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        // 0 gamma, 1 linear: what the player settings ask for, and what the device gives.
        public static extern int desiredColorSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int activeColorSpace { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public static extern int pixelLightCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern ShadowProjection shadowProjection { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int shadowCascades { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float shadowDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern BlendWeights blendWeights { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern float lodBias { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int maximumLODLevel { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern bool softVegetation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int vSyncCount { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public static extern int antiAliasing { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
    }
}
