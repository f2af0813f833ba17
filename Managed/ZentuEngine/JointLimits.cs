namespace ZentuEngine
{
    // Six floats as the engine keeps them: the hardness fields travel too.
    public struct JointLimits
    {
        public float min;
        public float minBounce;
        public float minHardness;
        public float max;
        public float maxBounce;
        public float maxHardness;
    }
}
