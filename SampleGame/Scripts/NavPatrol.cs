using ZentuEngine;

// Walks its NavMeshAgent between two waypoints of the tower's floor and logs each arrival.
public class NavPatrol : MonoBehaviour
{
    public Vector3 first;
    public Vector3 second;
    const float kArrived = 0.3f;

    NavMeshAgent agent;
    bool toSecond = true;
    int arrivals;

    void Start()
    {
        agent = GetComponent<NavMeshAgent>();
        if (agent == null)
            return;
        agent.SetDestination(second);
    }

    void Update()
    {
        if (agent == null || agent.pathPending)
            return;
        Vector3 target = toSecond ? second : first;
        Vector3 flat = transform.position - target;
        flat.y = 0;
        if (flat.magnitude > kArrived)
            return;
        ++arrivals;
        Debug.Log("NavPatrol: " + name + " arrived at " + (toSecond ? "second" : "first") + " waypoint (" + arrivals + ") at "
            + Time.timeSinceLevelLoad.ToString("0.00") + " s");
        toSecond = !toSecond;
        agent.SetDestination(toSecond ? second : first);
    }
}
