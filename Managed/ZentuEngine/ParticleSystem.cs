using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace ZentuEngine
{
    // The module-based particle effect: play controls, the main settings and the copy of
    // its live particles.
    public sealed class ParticleSystem : Component
    {
        // One live particle as the engine stores it (80 bytes, in this order).
        [StructLayout(LayoutKind.Sequential)]
        public struct Particle
        {
            Vector3 m_Position;
            Vector3 m_Velocity;
            Vector3 m_AnimatedVelocity;
            Vector3 m_AxisOfRotation;
            float m_Rotation;
            float m_AngularVelocity;
            float m_Size;
            Color32 m_Color;
            float m_RandomValue;
            float m_Lifetime;
            float m_StartLifetime;
            float m_EmitAccumulator;

            public Vector3 position { get { return m_Position; } set { m_Position = value; } }
            public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
            public Vector3 axisOfRotation { get { return m_AxisOfRotation; } set { m_AxisOfRotation = value; } }
            public float rotation { get { return m_Rotation; } set { m_Rotation = value; } }
            public float angularVelocity { get { return m_AngularVelocity; } set { m_AngularVelocity = value; } }
            public float size { get { return m_Size; } set { m_Size = value; } }
            public Color32 color { get { return m_Color; } set { m_Color = value; } }
            public float randomValue { get { return m_RandomValue; } set { m_RandomValue = value; } }
            // A lifetime below 0 removes the particle when it is set back.
            public float lifetime { get { return m_Lifetime; } set { m_Lifetime = value; } }
            public float startLifetime { get { return m_StartLifetime; } set { m_StartLifetime = value; } }
        }

        public extern float startDelay { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isPlaying { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool loop { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool playOnAwake { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float time { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float duration { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float playbackSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern int particleCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool enableEmission { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float emissionRate { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startSize { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Color startColor { get { Color c; INTERNAL_get_startColor(out c); return c; } set { INTERNAL_set_startColor(ref value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_startColor(out Color value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_startColor(ref Color value);
        public extern float startRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float startLifetime { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float gravityModifier { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        // Replaces the live particles with the first size of the array (-1: all of it).
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetParticles(Particle[] particles, int size);
        // Copies as many live particles as fit; returns how many.
        [MethodImpl(MethodImplOptions.InternalCall)] public extern int GetParticles(Particle[] particles);

        public void Simulate(float t) { Internal_Simulate(t); }
        public void Play() { Internal_Play(); }
        public void Stop() { Internal_Stop(); }
        public void Pause() { Internal_Pause(); }
        public void Clear() { Internal_Clear(); }
        public bool IsAlive() { return Internal_IsAlive(); }
        public void Emit(int count) { INTERNAL_CALL_Emit(this, count); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Simulate(float t);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Play();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Stop();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Pause();
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Internal_Clear();
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool Internal_IsAlive();
        [MethodImpl(MethodImplOptions.InternalCall)] static extern void INTERNAL_CALL_Emit(ParticleSystem self, int count);
    }
}
