using ZentuEngine;

// Finds each shader of its list by name, in order, and logs in one line how many were
// found and each one whose name is not the one asked for; then quits.
public class ShaderNamesAfterFind : MonoBehaviour
{
    public System.Collections.Generic.List<string> names;

    void Start()
    {
        int found = 0;
        string renamed = "";
        foreach (string name in names)
        {
            Shader shader = Shader.Find(name);
            if (shader == null)
                continue;
            ++found;
            if (shader.name != name)
                renamed += " [" + name + " named " + shader.name + "]";
        }
        Debug.Log("ShaderNamesAfterFind: " + found + " of " + names.Count + " found, renamed:" + (renamed.Length == 0 ? " none" : renamed));
        Application.Quit();
    }
}
