namespace ZentuEngine
{
    // One input of a procedural material as scripts see it; filled by the engine.
    public sealed class ProceduralPropertyDescription
    {
        public string name;
        public string group;
        public int type;
        public bool hasRange;
        public float minimum;
        public float maximum;
        public float step;
        public string[] enumOptions;
    }
}
