namespace ZentuEngine
{
    // A screen element drawn by every camera with an enabled GUILayer.
    public class GUIElement : Behaviour
    {
    }
}
