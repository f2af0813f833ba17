namespace ZentuEngine
{
    // The OnMouse messages of scripts, sent once a frame by the player loop: the object
    // under the mouse is the first GUI element or collider hit by the topmost camera
    // that shows the mouse.
    internal static class SendMouseEvents
    {
        const int kLeftButton = 0;

        // Objects are held by reference; each is checked after every message, since a
        // handler may destroy it (a destroyed object compares equal to null).
        static GameObject s_Hovered;
        static GameObject s_Pressed;

        static void Send(GameObject target, string message)
        {
            if (target != null)
                target.SendMessage(message, null, SendMessageOptions.DontRequireReceiver);
        }

        static GameObject ObjectUnderMouse(Vector3 mouse)
        {
            Camera[] cameras = Camera.allCameras;
            // Highest depth first; the array is a fresh copy, sorted in place.
            for (int i = 1; i < cameras.Length; ++i)
            {
                Camera camera = cameras[i];
                float depth = camera.depth;
                int j = i - 1;
                for (; j >= 0 && cameras[j].depth < depth; --j)
                    cameras[j + 1] = cameras[j];
                cameras[j + 1] = camera;
            }
            foreach (Camera camera in cameras)
            {
                if (camera == null || !camera.enabled || camera.targetTexture != null || !camera.pixelRect.Contains(mouse))
                    continue;
                GUILayer layer = camera.GetComponent<GUILayer>();
                if (layer != null && layer.enabled)
                {
                    GUIElement element = layer.HitTest(mouse);
                    if (element != null)
                        return element.gameObject;
                }
                RaycastHit hit;
                int mask = camera.cullingMask & ~Physics.kIgnoreRaycastLayer;
                if (Physics.Raycast(camera.ScreenPointToRay(mouse), out hit, camera.farClipPlane, mask) && hit.collider != null)
                    return hit.collider.gameObject;
            }
            return null;
        }

        static void DoSendMouseEvents()
        {
            Vector3 mouse = Input.mousePosition;
            GameObject under = ObjectUnderMouse(mouse);

            if (s_Hovered != under)
            {
                GameObject left = s_Hovered;
                s_Hovered = under;
                Send(left, "OnMouseExit");
                Send(s_Hovered, "OnMouseEnter");
            }
            Send(s_Hovered, "OnMouseOver");

            // A click quicker than a frame brings its press and its release together.
            bool down = Input.GetMouseButtonDown(kLeftButton);
            bool up = Input.GetMouseButtonUp(kLeftButton);
            if (down)
            {
                s_Pressed = s_Hovered;
                Send(s_Pressed, "OnMouseDown");
            }
            if (up)
            {
                GameObject released = s_Pressed;
                s_Pressed = null;
                Send(released, "OnMouseUp");
                if (released != null && released == s_Hovered)
                    Send(released, "OnMouseUpAsButton");
            }
            else if (!down && Input.GetMouseButton(kLeftButton))
                Send(s_Pressed, "OnMouseDrag");

            // Let go of destroyed objects rather than hold their wrappers.
            if (s_Hovered == null)
                s_Hovered = null;
            if (s_Pressed == null)
                s_Pressed = null;
        }
    }
}
