using System;
using System.Reflection;
using ZentuEngine;
using Object = ZentuEngine.Object;

// Probes of the navigation bindings: each returns what the script saw, or the exception a binding raised.
public static class NavigationBindingProbe
{
    public static string Run(string probe, Object target)
    {
        return ProbeDispatch.Run(typeof(NavigationBindingProbe), probe, ":", target);
    }

    static string Raised(Action action) { return ProbeDispatch.Raised(action, "none"); }

    static string V(Vector3 v) { return v.x.ToString("0.##") + "," + v.y.ToString("0.##") + "," + v.z.ToString("0.##"); }

    // A scene without a NavMesh: the queries answer without searching.
    static string NoNavMesh(Object target)
    {
        NavMeshPath path = new NavMeshPath();
        bool found = NavMesh.CalculatePath(Vector3.zero, new Vector3(1, 0, 1), -1, path);
        NavMeshHit hit;
        bool blocked = NavMesh.Raycast(Vector3.zero, new Vector3(3, 0, 4), out hit, -1);
        string ray = blocked + " " + V(hit.position) + " " + hit.distance;
        bool sampled = NavMesh.SamplePosition(Vector3.zero, out hit, 2, -1);
        return found + " " + path.status + " " + path.corners.Length + "|" + ray + "|" + sampled + " " + float.IsPositiveInfinity(hit.distance) + " " + hit.hit;
    }

    static string NullPaths(Object target)
    {
        NavMeshAgent agent = (NavMeshAgent)target;
        return Raised(() => agent.SetPath(null)) + "|" + Raised(() => NavMesh.CalculatePath(Vector3.zero, Vector3.one, -1, null)) + "|" +
            Raised(() => agent.CopyPathTo(null));
    }

    // Released twice frees once; the released path is a null path afterwards.
    static string ReleasedPath(Object target)
    {
        NavMeshPath path = new NavMeshPath();
        path.Release();
        path.Release();
        return Raised(() => { NavMeshPathStatus s = path.status; });
    }

    static string DeadAgent(Object target)
    {
        NavMeshAgent agent = (NavMeshAgent)target;
        return Raised(() => { float s = agent.speed; }) + "|" + Raised(() => agent.SetDestination(Vector3.one));
    }

    static string Settings(Object target)
    {
        NavMeshAgent agent = (NavMeshAgent)target;
        agent.speed = 1e20f;
        agent.radius = 0.25f;
        agent.obstacleAvoidanceType = ObstacleAvoidanceType.LowQualityObstacleAvoidance;
        agent.walkableMask = -1;
        agent.stoppingDistance = 0.1f;
        return agent.speed + " " + agent.radius + " " + agent.obstacleAvoidanceType + " " + agent.walkableMask + " " +
            agent.stoppingDistance + " " + agent.autoRepath + " " + agent.updateRotation + " " + agent.height;
    }

    // The level of the test: a walk ordered from a script.
    static string Walk(Object target)
    {
        NavMeshAgent agent = (NavMeshAgent)target;
        bool ok = agent.SetDestination(new Vector3(4.5f, 0, 4.5f));
        return ok + " " + agent.pathPending + " " + V(agent.destination);
    }

    static string Arrived(Object target)
    {
        NavMeshAgent agent = (NavMeshAgent)target;
        return agent.hasPath + " " + agent.pathStatus + " " + (agent.remainingDistance < 0.5f || float.IsInfinity(agent.remainingDistance)) + " " +
            ((agent.transform.position - new Vector3(4.5f, 0, 4.5f)).magnitude < 0.25f);
    }

    static string Paths(Object target)
    {
        NavMeshPath path = new NavMeshPath();
        bool found = NavMesh.CalculatePath(new Vector3(0.5f, 0, 0.5f), new Vector3(4.5f, 0, 0.5f), -1, path);
        Vector3[] corners = path.corners;
        NavMeshHit hit;
        bool edge = NavMesh.FindClosestEdge(new Vector3(0.5f, 0, 2.5f), out hit, -1);
        string edgeText = edge + " " + hit.distance.ToString("0.##");
        bool sampled = NavMesh.SamplePosition(new Vector3(1, 0.5f, 1), out hit, 1, -1);
        return found + " " + path.status + " " + corners.Length + " " + V(corners[corners.Length - 1]) + "|" + edgeText + "|" +
            sampled + " " + hit.distance.ToString("0.##") + " " + hit.mask;
    }

    static string Layers(Object target)
    {
        NavMesh.SetLayerCost(6, 2.5f);
        return NavMesh.GetNavMeshLayerFromName("Jump") + " " + NavMesh.GetNavMeshLayerFromName("jump") + " " + NavMesh.GetLayerCost(2) + " " +
            NavMesh.GetLayerCost(6) + " " + NavMesh.GetLayerCost(32);
    }

    static string Link(Object target)
    {
        OffMeshLink link = (OffMeshLink)target;
        MethodInfo find = typeof(OffMeshLinkData).GetMethod("GetOffMeshLinkInternal", BindingFlags.NonPublic | BindingFlags.Static);
        object self = find.Invoke(null, new object[] { link.GetInstanceID() });
        object other = find.Invoke(null, new object[] { link.gameObject.GetInstanceID() });
        link.costOverride = 3;
        return (self == (object)link) + " " + (other == null) + " " + link.activated + " " + link.occupied + " " + link.costOverride;
    }
}
