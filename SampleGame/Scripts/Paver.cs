using ZentuEngine;

// Joins the row of posts below it into one static batch as the level starts, so the
// posts that share a material draw with one call.
public class Paver : MonoBehaviour
{
    void Awake()
    {
        StaticBatchingUtility.Combine(gameObject);
        int batched = 0;
        foreach (Component c in GetComponentsInChildren(typeof(MeshRenderer)))
            if (((MeshRenderer)c).isPartOfStaticBatch)
                ++batched;
        Debug.Log("Paver: " + batched + " posts joined into a static batch");
    }
}
