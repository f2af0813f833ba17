using System;
using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // The state of one network message in OnSerializeNetworkView: the same calls write
    // the values when sending and read them back when receiving. Valid only during
    // the callback.
    public sealed class BitStream
    {
        internal IntPtr m_Ptr;

        public bool isReading { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public bool isWriting { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        public void Serialize(ref bool value) { int i = value ? 1 : 0; Serializeb(ref i); value = i != 0; }
        public void Serialize(ref char value) { Serializec(ref value); }
        public void Serialize(ref short value) { Serializes(ref value); }
        public void Serialize(ref int value) { Serializei(ref value); }
        public void Serialize(ref float value) { Serializef(ref value, 0.00001f); }
        public void Serialize(ref float value, float maxDelta) { Serializef(ref value, maxDelta); }
        public void Serialize(ref Quaternion value) { Serializeq(ref value, 0.00001f); }
        public void Serialize(ref Quaternion value, float maxDelta) { Serializeq(ref value, maxDelta); }
        public void Serialize(ref Vector3 value) { Serializev(ref value, 0.00001f); }
        public void Serialize(ref Vector3 value, float maxDelta) { Serializev(ref value, maxDelta); }
        public void Serialize(ref NetworkPlayer value) { int i = value.index; Serializei(ref i); value = new NetworkPlayer(i); }
        public void Serialize(ref NetworkViewID viewID) { Serializen(ref viewID); }

        void Serializeq(ref Quaternion value, float maxDelta) { INTERNAL_CALL_Serializeq(this, ref value, maxDelta); }
        void Serializev(ref Vector3 value, float maxDelta) { INTERNAL_CALL_Serializev(this, ref value, maxDelta); }
        void Serializen(ref NetworkViewID viewID) { INTERNAL_CALL_Serializen(this, ref viewID); }

        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializeb(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializec(ref char value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializes(ref short value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializei(ref int value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void Serializef(ref float value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Serializeq(BitStream self, ref Quaternion value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Serializev(BitStream self, ref Vector3 value, float maxDelta);
        [MethodImpl(MethodImplOptions.InternalCall)] extern static void INTERNAL_CALL_Serializen(BitStream self, ref NetworkViewID viewID);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Serialize(ref string value);
    }
}
