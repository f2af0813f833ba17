namespace ZentuEngine
{
    // Where each line of a text sits inside the block's width.
    public enum TextAlignment { Left = 0, Center = 1, Right = 2 }
}
