namespace ZentuEngine
{
    public enum PhysicMaterialCombine
    {
        Average = 0,
        Multiply = 2,
        Minimum = 1,
        Maximum = 3
    }
}
