using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // A float curve owned by this object: made by Init, freed once by Cleanup.
    [StructLayout(LayoutKind.Sequential)]
    [Serializable]
    public sealed class AnimationCurve
    {
        internal IntPtr m_Ptr;

        public AnimationCurve(params Keyframe[] keys) { Init(keys); }
        public AnimationCurve() { Init(null); }
        ~AnimationCurve() { Cleanup(); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Init(Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Cleanup();

        [MethodImpl(MethodImplOptions.InternalCall)] public extern float Evaluate(float time);

        public Keyframe[] keys { get { return GetKeys(); } set { SetKeys(value); } }
        public Keyframe this[int index] { get { return GetKey_Internal(index); } }
        public extern int length { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        [MethodImpl(MethodImplOptions.InternalCall)] public extern int AddKey(float time, float value);
        public int AddKey(Keyframe key) { return AddKey_Internal(key); }
        int AddKey_Internal(Keyframe key) { return INTERNAL_CALL_AddKey_Internal(this, ref key); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_AddKey_Internal(AnimationCurve self, ref Keyframe key);
        public int MoveKey(int index, Keyframe key) { return INTERNAL_CALL_MoveKey(this, index, ref key); }
        [MethodImpl(MethodImplOptions.InternalCall)] static extern int INTERNAL_CALL_MoveKey(AnimationCurve self, int index, ref Keyframe key);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void RemoveKey(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void SetKeys(Keyframe[] keys);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Keyframe GetKey_Internal(int index);
        [MethodImpl(MethodImplOptions.InternalCall)] extern Keyframe[] GetKeys();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SmoothTangents(int index, float weight);

        public extern WrapMode preWrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern WrapMode postWrapMode { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        public static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            float tangent = (valueEnd - valueStart) / (timeEnd - timeStart);
            return new AnimationCurve(new Keyframe(timeStart, valueStart, 0, tangent), new Keyframe(timeEnd, valueEnd, tangent, 0));
        }
        public static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd)
        {
            return new AnimationCurve(new Keyframe(timeStart, valueStart, 0, 0), new Keyframe(timeEnd, valueEnd, 0, 0));
        }
    }
}
