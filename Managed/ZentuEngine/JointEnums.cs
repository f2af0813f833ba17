namespace ZentuEngine
{
    public enum JointDriveMode { None = 0, Position = 1, Velocity = 2, PositionAndVelocity = 3 }
    public enum ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 }
    public enum JointProjectionMode { None = 0, PositionOnly = 1, PositionAndRotation = 2 }
    public enum RotationDriveMode { XYAndZ = 0, Slerp = 1 }
}
