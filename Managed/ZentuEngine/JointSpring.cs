namespace ZentuEngine
{
    public struct JointSpring
    {
        public float spring;
        public float damper;
        public float targetPosition;
    }
}
