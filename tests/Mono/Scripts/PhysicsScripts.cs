using System;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Trigger and collision messages as a script receives them.
public class TriggerProbe : MonoBehaviour
{
    public static int stays;
    void OnTriggerEnter(Collider other) { Trace.Add(name + ".Enter(" + other.name + ")"); }
    void OnTriggerStay(Collider other) { stays++; }
    void OnTriggerExit(Collider other) { Trace.Add(name + ".Exit(" + other.name + ")"); }
}

public class CollisionProbe : MonoBehaviour
{
    static string Describe(Collision c)
    {
        ContactPoint p = c.contacts[0];
        return (c.rigidbody != null ? c.rigidbody.name : "null") + "," + c.collider.name + "," + c.gameObject.name +
               ",n" + Math.Sign(Math.Round(p.normal.y, 3)) + ",v" + Math.Sign(Math.Round(c.relativeVelocity.y, 2)) +
               "," + p.thisCollider.name + ">" + p.otherCollider.name;
    }
    void OnCollisionEnter(Collision c) { Trace.Add(name + ".Enter(" + Describe(c) + ")"); }
    void OnCollisionStay(Collision c) { Trace.Add(name + ".Stay"); }
}

// Probes of the physics bindings on objects the test made: each returns what the script
// saw, or the exception a binding raised.
public static class PhysicsBindingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(PhysicsBindingProbe), probe, ProbeDispatch.TypeOnly, target, other);
    }

    static string Rays(Object target, Object other)
    {
        RaycastHit hit;
        bool zero = Physics.Raycast(Vector3.zero, Vector3.zero, out hit);
        string zeroText = zero + " " + (hit.collider == null);
        bool far = Physics.Raycast(new Vector3(0, 0, 0), new Vector3(0, 0, 10), out hit);
        string farText = far + " " + (far ? hit.collider.name + " " + hit.distance.ToString("0.0") : "");
        RaycastHit[] all = Physics.RaycastAll(new Ray(Vector3.zero, new Vector3(0, 0, 1)));
        bool masked = Physics.Raycast(Vector3.zero, new Vector3(0, 0, 1), 100, 0);
        bool line = Physics.Linecast(Vector3.zero, new Vector3(0, 0, 20));
        Collider[] near = Physics.OverlapSphere(new Vector3(0, 0, 10), 1);
        bool sphere = Physics.SphereCast(Vector3.zero, 0.25f, new Vector3(0, 0, 1), out hit);
        return zeroText + "|" + farText + "|" + all.Length + "|" + masked + "|" + line + "|" + near.Length + ":" + near[0].name + "|" + sphere + " " + hit.rigidbody.name;
    }

    // A ray straight down onto the mesh collider at its local point (0.3, 0, 0.2).
    static string MeshTexel(Object target, Object other)
    {
        Collider collider = (Collider)target;
        Vector3 at = collider.transform.TransformPoint(new Vector3(0.3f, 0, 0.2f));
        RaycastHit hit;
        if (!Physics.Raycast(at + new Vector3(0, 5, 0), new Vector3(0, -1, 0), out hit, 10) || hit.collider != collider)
            return "missed";
        Vector3 b = hit.barycentricCoordinate;
        Vector2 uv = hit.textureCoord;
        return hit.triangleIndex + " " + b.x.ToString("0.00") + "," + b.y.ToString("0.00") + "," + b.z.ToString("0.00") + " " +
               uv.x.ToString("0.00") + "," + uv.y.ToString("0.00");
    }

    static string Settings(Object target, Object other)
    {
        Physics.penetrationPenaltyForce = 5;
        Physics.IgnoreLayerCollision(3, 8);
        string ignored = Physics.GetIgnoreLayerCollision(8, 3).ToString();
        Physics.IgnoreLayerCollision(3, 8, false);
        Physics.IgnoreLayerCollision(32, 0);
        return Physics.penetrationPenaltyForce + " " + ignored + " " + Physics.GetIgnoreLayerCollision(8, 3) + " " + Physics.gravity.y;
    }

    static string IgnoreNull(Object target, Object other)
    {
        Physics.IgnoreCollision((Collider)target, null);
        return "no exception";
    }

    static string Body(Object target, Object other)
    {
        Rigidbody body = (Rigidbody)target;
        body.constraints = (RigidbodyConstraints)0xff;
        string constraints = ((int)body.constraints).ToString("x");
        body.constraints = RigidbodyConstraints.None;
        body.mass = 3;
        body.useGravity = false;
        body.AddForce(new Vector3(0, 6, 0), ForceMode.Impulse);
        RaycastHit hit;
        bool sweep = body.SweepTest(Vector3.zero, out hit);
        RaycastHit[] sweeps = body.SweepTestAll(Vector3.zero);
        return constraints + " " + body.mass + " " + body.velocity.y + " " + body.useGravity + " " + sweep + " " + (hit.collider == null) + " " + sweeps.Length +
               " " + (body.collider != null) + " " + (body.gameObject.rigidbody == body);
    }

    static string Sweep(Object target, Object other)
    {
        Rigidbody body = (Rigidbody)target;
        RaycastHit hit;
        bool found = body.SweepTest(new Vector3(0, 0, 5), out hit, 100);
        return found + " " + hit.collider.name + " " + hit.distance.ToString("0.0");
    }

    static string Materials(Object target, Object other)
    {
        Collider collider = (Collider)target;
        PhysicMaterial made = new PhysicMaterial("Rubber");
        string defaults = made.dynamicFriction + " " + made.staticFriction + " " + made.bounciness + " " + made.frictionCombine;
        made.bounciness = 0.9f;
        made.bounceCombine = PhysicMaterialCombine.Maximum;
        collider.sharedMaterial = made;
        string shared = (collider.sharedMaterial == made).ToString();
        PhysicMaterial own = collider.material;
        return defaults + "|" + shared + "|" + own.name + " " + (own == collider.material) + " " + own.bounciness;
    }

    static string Destroyed(Object target, Object other)
    {
        Rigidbody body = (Rigidbody)target;
        return body.mass.ToString();
    }

    static string Forces(Object target, Object other)
    {
        ConstantForce force = (ConstantForce)target;
        force.force = new Vector3(0, 19.62f, 0);
        return force.force.y.ToString("0.00") + " " + (force.rigidbody != null);
    }
}
