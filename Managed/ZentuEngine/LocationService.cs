using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public sealed class LocationService
    {
        public extern bool isEnabledByUser { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern LocationServiceStatus status { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public LocationInfo lastData { get { LocationInfo value; INTERNAL_get_lastData(out value); return value; } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_lastData(out LocationInfo value);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);
        public void Start(float desiredAccuracyInMeters) { Start(desiredAccuracyInMeters, 10.0f); }
        public void Start() { Start(10.0f, 10.0f); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Stop();
    }
}
