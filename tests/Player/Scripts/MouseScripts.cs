using ZentuEngine;

// On an object with a collider: logs each OnMouse message it gets as "MouseLogger: <name>
// <message>" (OnMouseOver once after each enter, OnMouseDrag once after each press, enter
// or exit). The handler named by destroyOn destroys the object at once, after logging.
public class MouseLogger : MonoBehaviour
{
    public string destroyOn = "";
    bool overLogged;
    bool dragLogged;

    void Got(string message)
    {
        Debug.Log("MouseLogger: " + name + " " + message);
        if (message == destroyOn)
            DestroyImmediate(gameObject);
    }

    void OnMouseEnter() { overLogged = false; dragLogged = false; Got("OnMouseEnter"); }
    void OnMouseOver()
    {
        if (overLogged && destroyOn != "OnMouseOver")
            return;
        overLogged = true;
        Got("OnMouseOver");
    }
    void OnMouseDown() { dragLogged = false; Got("OnMouseDown"); }
    void OnMouseDrag()
    {
        if (dragLogged && destroyOn != "OnMouseDrag")
            return;
        dragLogged = true;
        Got("OnMouseDrag");
    }
    void OnMouseUp() { Got("OnMouseUp"); }
    void OnMouseUpAsButton() { Got("OnMouseUpAsButton"); }
    void OnMouseExit() { dragLogged = false; Got("OnMouseExit"); }
}

// Logs "MouseWatch: running" once frames run, then each frame the button or the mouse
// position changes, so a test knows the frame's mouse messages saw its move, press or
// release (they are sent before Update); quits after 30 seconds.
public class MouseWatch : MonoBehaviour
{
    int frames;
    bool held;
    Vector3 position;

    void Update()
    {
        if (++frames == 5)
            Debug.Log("MouseWatch: running");
        bool now = Input.GetMouseButton(0);
        if (frames > 5 && now != held)
            Debug.Log("MouseWatch: button " + (now ? "held" : "free"));
        held = now;
        Vector3 mouse = Input.mousePosition;
        if (frames > 5 && (mouse.x != position.x || mouse.y != position.y))
            Debug.Log("MouseWatch: mouse at " + mouse.x.ToString("0") + "," + mouse.y.ToString("0"));
        position = mouse;
        if (Time.realtimeSinceStartup > 30.0f)
            Application.Quit();
    }
}

// After 10 frames: whether the first camera's view holds the mouse and what a ray through
// it hits, as the mouse messages would see it; then quits.
public class MouseRayReport : MonoBehaviour
{
    int frames;

    void Update()
    {
        if (++frames < 10)
            return;
        Camera[] cameras = Camera.allCameras;
        Vector3 mouse = Input.mousePosition;
        string report = "no camera";
        if (cameras.Length > 0)
        {
            Camera camera = cameras[0];
            RaycastHit hit;
            bool hits = Physics.Raycast(camera.ScreenPointToRay(mouse), out hit, camera.farClipPlane);
            report = "inside " + (camera.pixelRect.Contains(mouse) ? "yes" : "no") + ", hits " + (hits ? hit.collider.name : "nothing");
        }
        Debug.Log("MouseRayReport: " + report);
        Application.Quit();
    }
}
