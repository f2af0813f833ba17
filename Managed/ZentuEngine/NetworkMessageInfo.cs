using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    // What an RPC, OnSerializeNetworkView or OnNetworkInstantiate is told about the
    // message: when it was sent (seconds, -1 without a time), by whom, for which view.
    public struct NetworkMessageInfo
    {
        double m_TimeStamp;
        NetworkPlayer m_Sender;
        NetworkViewID m_ViewID;

        public double timestamp { get { return m_TimeStamp; } }
        public NetworkPlayer sender { get { return m_Sender; } }
        public NetworkView networkView { get { return m_ViewID == NetworkViewID.unassigned ? NullNetworkView() : NetworkView.Find(m_ViewID); } }

        [MethodImpl(MethodImplOptions.InternalCall)] extern static NetworkView NullNetworkView();
    }
}
