namespace ZentuEngine
{
    public struct SoftJointLimit
    {
        public float limit;
        public float bounciness;
        public float spring;
        public float damper;
    }
}
