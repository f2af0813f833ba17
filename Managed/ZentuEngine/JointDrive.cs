namespace ZentuEngine
{
    public struct JointDrive
    {
        public JointDriveMode mode;
        public float positionSpring;
        public float positionDamper;
        public float maximumForce;
    }
}
