using System.Collections;
using ZentuEngine;

// The keep's door in the tower's visibility data: closed shortly after the level starts.
// What the cameras draw before and after: the crates behind the keep leave the count.
public class Doorkeeper : MonoBehaviour
{
    IEnumerator Start()
    {
        yield return new WaitForSeconds(0.4f);
        Debug.Log("Doorkeeper: door open, " + Census());
        GetComponent<OcclusionPortal>().open = false;
        yield return new WaitForSeconds(0.3f);
        Debug.Log("Doorkeeper: door closed, " + Census());
    }

    static string Census()
    {
        Object[] renderers = FindObjectsOfType(typeof(Renderer));
        int visible = 0;
        foreach (Object found in renderers)
            if (((Renderer)found).isVisible)
                ++visible;
        return visible + " of " + renderers.Length + " renderers visible, " + (renderers.Length - visible) + " culled";
    }
}
