using System;
using ZentuEngine;
using Object = ZentuEngine.Object;

// A joint's break as a script receives it.
public class JointBreakProbe : MonoBehaviour
{
    void Start()
    {
        // The script sets the limit, as games do.
        GetComponent<FixedJoint>().breakForce = 100;
    }
    void OnJointBreak(float force)
    {
        Trace.Add(name + ".Break(" + (force > 150 ? "over" : force.ToString("0")) + "," + (GetComponent<Joint>() != null) + ")");
    }
}

// Probes of the joint and collider bindings on objects the test made.
public static class JointBindingProbe
{
    public static string Run(string probe, Object target, Object other)
    {
        return ProbeDispatch.Run(typeof(JointBindingProbe), probe, ProbeDispatch.TypeOnly, target, other);
    }

    static string Hinge(Object target, Object other)
    {
        HingeJoint hinge = (HingeJoint)target;
        JointMotor motor = new JointMotor();
        motor.targetVelocity = 45;
        motor.force = 7;
        motor.freeSpin = true;
        hinge.motor = motor;
        JointMotor back = hinge.motor;
        JointLimits limits = new JointLimits();
        limits.min = 50;
        limits.max = -20;
        limits.minBounce = 0.5f;
        limits.maxHardness = 0.25f;
        hinge.limits = limits;
        JointLimits l = hinge.limits;
        hinge.useMotor = true;
        hinge.connectedBody = (Rigidbody)other;
        string connected = hinge.connectedBody.name;
        hinge.connectedBody = null;
        hinge.axis = new Vector3(0, 0, 0);
        return back.targetVelocity + " " + back.force + " " + back.freeSpin + "|" + l.min + " " + l.max + " " + l.minBounce + " " + l.maxHardness +
               "|" + hinge.useMotor + " " + connected + " " + (hinge.connectedBody == null) + " " + hinge.axis + " " + float.IsPositiveInfinity(hinge.breakForce) +
               " " + hinge.angle;
    }

    static string Kinds(Object target, Object other)
    {
        GameObject go = (GameObject)target;
        SpringJoint spring = go.GetComponent<SpringJoint>();
        CharacterJoint character = go.GetComponent<CharacterJoint>();
        ConfigurableJoint configurable = go.GetComponent<ConfigurableJoint>();
        spring.minDistance = 2;
        SoftJointLimit swing = character.swing1Limit;
        JointDrive drive = character.rotationDrive;
        configurable.xMotion = ConfigurableJointMotion.Locked;
        JointDrive x = configurable.xDrive;
        x.mode = JointDriveMode.Position;
        x.positionSpring = 10;
        configurable.xDrive = x;
        configurable.targetRotation = new Quaternion(0, 0, 2, 0);
        return spring.minDistance + " " + spring.maxDistance + " " + spring.spring + "|" + swing.limit + " " + character.lowTwistLimit.limit + " " +
               drive.positionSpring + " " + drive.maximumForce + "|" + configurable.xMotion + " " + configurable.yMotion + " " +
               configurable.xDrive.mode + " " + configurable.xDrive.positionSpring + " " + configurable.targetRotation.z + " " +
               configurable.projectionAngle + " " + configurable.secondaryAxis;
    }

    static string Mesh(Object target, Object other)
    {
        MeshCollider collider = (MeshCollider)target;
        Mesh mesh = collider.sharedMesh;
        Bounds before = collider.bounds;
        collider.sharedMesh = null;
        bool dropped = collider.sharedMesh == null;
        Bounds after = collider.bounds;
        collider.sharedMesh = mesh;
        collider.convex = true;
        return (mesh != null) + " " + before.size.y + " " + dropped + " " + after.size.y + " " + collider.convex + " " + collider.bounds.size.y.ToString("0.0");
    }

    static string Raycast(Object target, Object other)
    {
        RaycastCollider line = (RaycastCollider)target;
        line.length = 3;
        line.center = new Vector3(0, 1, 0);
        return line.length + " " + line.center;
    }

    static string Wheel(Object target, Object other)
    {
        WheelCollider wheel = (WheelCollider)target;
        wheel.motorTorque = 5;
        wheel.steerAngle = 30;
        WheelHit hit = new WheelHit();
        hit.force = 3;
        bool grounded = wheel.GetGroundHit(out hit);
        WheelFrictionCurve curve = wheel.forwardFriction;
        return wheel.motorTorque + " " + wheel.steerAngle.ToString("0") + " " + grounded + " " + hit.force + " " + curve.extremumValue + " " + curve.stiffness +
               " " + wheel.suspensionSpring.spring + " " + wheel.isGrounded + " " + wheel.rpm;
    }

    static string WheelOnGround(Object target, Object other)
    {
        WheelHit hit;
        bool grounded = ((WheelCollider)target).GetGroundHit(out hit);
        return grounded + " " + hit.collider.name + " " + hit.normal.y.ToString("0.0") + " " + (hit.force > 0);
    }

    static string Destroyed(Object target, Object other)
    {
        return ((Joint)target).breakForce.ToString();
    }

    static string DestroyedCollider(Object target, Object other)
    {
        return ((MeshCollider)target).convex.ToString();
    }
}
