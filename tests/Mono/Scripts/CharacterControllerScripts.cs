using System;
using ZentuEngine;

// A script that drives the CharacterController on its GameObject as games do, tracing
// what the controller tells it.
public class ControllerDriver : MonoBehaviour
{
    static string mode = "";
    public static void SetMode(string m) { mode = m; }
    CharacterController controller;

    CharacterController Controller()
    {
        if (controller == null)
            controller = GetComponent<CharacterController>();
        return controller;
    }

    static string V(Vector3 v) { return Math.Round(v.x, 2) + "," + Math.Round(v.y, 2) + "," + Math.Round(v.z, 2); }

    public string Fresh()
    {
        CharacterController c = Controller();
        return c.collisionFlags + " " + c.isGrounded + " " + c.height + " " + c.radius + " " + c.slopeLimit + " " +
               c.stepOffset + " " + c.detectCollisions + " " + V(c.center) + " " + V(c.velocity);
    }

    public string Set()
    {
        CharacterController c = Controller();
        c.radius = 0.4f;
        c.height = 3;
        c.center = new Vector3(0, 0.5f, 0);
        c.slopeLimit = 30;
        c.stepOffset = 0.2f;
        c.detectCollisions = false;
        return c.radius + " " + c.height + " " + V(c.center) + " " + c.slopeLimit + " " + c.stepOffset + " " + c.detectCollisions;
    }

    public string Move(float x, float y, float z)
    {
        CollisionFlags flags = Controller().Move(new Vector3(x, y, z));
        return flags + " " + Controller().isGrounded + " " + Controller().collisionFlags;
    }

    public string SimpleMove(float x, float z)
    {
        bool grounded = Controller().SimpleMove(new Vector3(x, 100, z));
        return grounded + " " + V(transform.position);
    }

    void OnControllerColliderHit(ControllerColliderHit hit)
    {
        Trace.Add("Hit(" + hit.collider.name + "," + (hit.controller == Controller()) + ",n" + V(hit.normal) + ",d" +
                  V(hit.moveDirection) + ",l" + Math.Round(hit.moveLength, 2) + "," + hit.gameObject.name + ")");
        if (mode == "disable")
            Controller().enabled = false;
        else if (mode == "nested")
        {
            mode = "";
            Trace.Add("Inner(" + Controller().Move(new Vector3(0, 0, 5)) + ")");
            Trace.Add("InnerDone");
        }
        else if (mode == "destroy")
        {
            try { DestroyImmediate(Controller()); Trace.Add("destroyed"); }
            catch (Exception e) { Trace.Add(e.GetType().Name); }
        }
    }
}

// The bindings on a destroyed controller.
public static class ControllerBindingProbe
{
    public static string Run(CharacterController c)
    {
        try { c.Move(Vector3.zero); return "no exception"; }
        catch (Exception e) { return e.GetType().Name; }
    }
}
