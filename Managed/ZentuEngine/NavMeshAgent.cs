using System.Runtime.CompilerServices;

namespace ZentuEngine
{
    public enum ObstacleAvoidanceType
    {
        NoObstacleAvoidance = 0,
        LowQualityObstacleAvoidance = 1,
        MedQualityObstacleAvoidance = 2,
        GoodQualityObstacleAvoidance = 3,
        HighQualityObstacleAvoidance = 4
    }

    public sealed class NavMeshAgent : Behaviour
    {
        public bool SetDestination(Vector3 target) { return INTERNAL_CALL_SetDestination(ref target); }
        public Vector3 destination { get { Vector3 v; INTERNAL_get_destination(out v); return v; } set { INTERNAL_set_destination(ref value); } }
        public extern float stoppingDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public Vector3 velocity { get { Vector3 v; INTERNAL_get_velocity(out v); return v; } set { INTERNAL_set_velocity(ref value); } }
        public Vector3 nextPosition { get { Vector3 v; INTERNAL_get_nextPosition(out v); return v; } set { INTERNAL_set_nextPosition(ref value); } }
        public Vector3 steeringTarget { get { Vector3 v; INTERNAL_get_steeringTarget(out v); return v; } }
        public Vector3 desiredVelocity { get { Vector3 v; INTERNAL_get_desiredVelocity(out v); return v; } }
        public extern float remainingDistance { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern float baseOffset { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool isOnOffMeshLink { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ActivateCurrentOffMeshLink(bool activated);
        public OffMeshLinkData currentOffMeshLinkData { get { return GetCurrentOffMeshLinkDataInternal(); } }
        [MethodImpl(MethodImplOptions.InternalCall)] extern OffMeshLinkData GetCurrentOffMeshLinkDataInternal();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CompleteOffMeshLink();
        public extern bool autoTraverseOffMeshLink { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool autoRepath { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool hasPath { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool pathPending { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern bool isPathStale { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public extern NavMeshPathStatus pathStatus { [MethodImpl(MethodImplOptions.InternalCall)] get; }
        public Vector3 pathEndPosition { get { Vector3 v; INTERNAL_get_pathEndPosition(out v); return v; } }
        public void Move(Vector3 offset) { INTERNAL_CALL_Move(ref offset); }
        public void Stop() { Stop(false); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Stop(bool stopUpdates);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void Resume();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void ResetPath();
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SetPath(NavMeshPath path);
        public NavMeshPath path { get { NavMeshPath p = new NavMeshPath(); CopyPathTo(p); return p; } set { SetPath(value); } }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void CopyPathTo(NavMeshPath path);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool FindClosestEdge(out NavMeshHit hit);
        public bool Raycast(Vector3 targetPosition, out NavMeshHit hit) { return INTERNAL_CALL_Raycast(ref targetPosition, out hit); }
        public bool CalculatePath(Vector3 targetPosition, NavMeshPath path) { return INTERNAL_CALL_CalculatePathInternal(ref targetPosition, path); }
        [MethodImpl(MethodImplOptions.InternalCall)] public extern bool SamplePathPosition(int passableMask, float maxDistance, out NavMeshHit hit);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern void SetLayerCost(int layer, float cost);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern float GetLayerCost(int layer);
        public extern int walkableMask { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float speed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float angularSpeed { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float acceleration { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool updatePosition { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern bool updateRotation { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float radius { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern float height { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }
        public extern ObstacleAvoidanceType obstacleAvoidanceType { [MethodImpl(MethodImplOptions.InternalCall)] get; [MethodImpl(MethodImplOptions.InternalCall)] set; }

        [MethodImpl(MethodImplOptions.InternalCall)] extern bool INTERNAL_CALL_SetDestination(ref Vector3 target);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_destination(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_destination(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_velocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_velocity(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_nextPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_set_nextPosition(ref Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_steeringTarget(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_desiredVelocity(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_get_pathEndPosition(out Vector3 value);
        [MethodImpl(MethodImplOptions.InternalCall)] extern void INTERNAL_CALL_Move(ref Vector3 offset);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool INTERNAL_CALL_Raycast(ref Vector3 targetPosition, out NavMeshHit hit);
        [MethodImpl(MethodImplOptions.InternalCall)] extern bool INTERNAL_CALL_CalculatePathInternal(ref Vector3 targetPosition, NavMeshPath path);
    }
}
