using ZentuEngine;

// With a window, F2 switches the camera between the forward and the deferred path
// (the picture stays the same: objects without deferred passes are drawn forward).
public class PathSwitch : MonoBehaviour
{
    void Update()
    {
        if (!Input.GetKeyDown(KeyCode.F2))
            return;
        Camera eye = GetComponent<Camera>();
        if (eye == null)
            return;
        eye.renderingPath = eye.renderingPath == 2 ? 1 : 2;
        Debug.Log("Rendering path " + eye.actualRenderingPath);
    }
}
