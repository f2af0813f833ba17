#pragma once
// Picks, for one crowd member at a time, the velocity nearest to the one it wants
// that keeps it clear of its neighbours (moving discs) and near walls (edges), by
// scoring candidate velocities with a weighted penalty. Horizontal plane only.
#include <cstdint>

struct dtPlannerParams
{
  float desiredBias;
  float weightDesired;
  float weightCurrent;
  float weightWrongSide;
  float weightImpact;
  float weightProgress;
  float horizon;
  uint8_t gridCells;
  uint8_t ringDivisions;
  uint8_t ringCount;
  uint8_t refineDepth;
};

// The crowd's defaults, in every slot.
dtPlannerParams dtDefaultPlannerParams();

struct dtPlannerDisc
{
  float position[3];
  float velocity[3];
  float desiredVelocity[3];
  float radius;
  float direction[3];
  float sideNormal[3];
};

struct dtPlannerEdge
{
  float p[3];
  float q[3];
  uint8_t border;
  uint8_t touching;
};

// Optional record of every scored candidate; whoever creates one owns it.
struct dtSampleLog
{
  int32_t count;
  int32_t capacity;
  float* velocity;
  float* cellSize;
  float* penalty;
  float* desiredPenalty;
  float* currentPenalty;
  float* sidePenalty;
  float* impactPenalty;
};

dtSampleLog* dtCreateSampleLog(int capacity);
void dtDestroySampleLog(dtSampleLog* log);
void dtNormaliseSampleLog(dtSampleLog& log);
void dtNormaliseRange(float* values, int n);

class dtVelocityPlanner
{
public:
  dtVelocityPlanner();
  ~dtVelocityPlanner();
  dtVelocityPlanner(const dtVelocityPlanner&) = delete;
  dtVelocityPlanner& operator=(const dtVelocityPlanner&) = delete;

  bool init(int maxDiscs, int maxEdges);
  void clear() { m_DiscCount = m_EdgeCount = 0; }
  void addDisc(const float* pos, float radius, const float* vel, const float* desiredVel);
  void addEdge(const float* p, const float* q, uint8_t border);

  int sampleGrid(const float* pos, float radius, float queryRadius, float maxSpeed, const float* vel,
                 const float* desiredVel, const float* steerPoint, float* plannedVel, const dtPlannerParams& params,
                 dtSampleLog* log);
  int sampleRings(const float* pos, float radius, float queryRadius, float maxSpeed, const float* vel,
                  const float* desiredVel, const float* steerPoint, float* plannedVel,
                  const dtPlannerParams& params, dtSampleLog* log);

  int discCount() const { return m_DiscCount; }
  int edgeCount() const { return m_EdgeCount; }
  const dtPlannerDisc& disc(int i) const { return m_Discs[i]; }
  const dtPlannerEdge& edge(int i) const { return m_Edges[i]; }

  // Exposed for tests of the scoring's geometry.
  static bool rayHitsSegment(const float* p, const float* u, const float* a, const float* b, float& t);
  static bool sweptDiscHitsSegment(const float* p, const float* u, const float* a, const float* b, float r,
                                   float& t);

private:
  // False when nothing can be sampled (no speed or no look-ahead): plannedVel is set.
  bool begin(const float* pos, float queryRadius, float maxSpeed, const float* desiredVel, float* plannedVel,
             const dtPlannerParams& params, dtSampleLog* log);
  void prepare(const float* pos, const float* desiredVel, float queryRadius);
  // What one sampling scores every candidate against.
  struct Inputs
  {
    const float* pos;
    float radius;
    float queryRadius;
    const float* vel;
    const float* desiredVel;
    const float* steerPoint;
    dtSampleLog* log;
  };
  float scoreCandidate(const float* candidate, float cellSize, const Inputs& in) const;
  // Scores a candidate within the speed limit and keeps it when it is the best so far.
  void tryCandidate(const float* candidate, float limitSq, float cellSize, const Inputs& in, float& best,
                    float* bestVel, int& count) const;
  void releaseArrays();

  dtPlannerParams m_Params;
  float m_InverseHorizon;
  float m_MaxSpeed;
  float m_InverseMaxSpeed;
  int32_t m_MaxDiscs;
  dtPlannerDisc* m_Discs;
  int32_t m_DiscCount;
  int32_t m_MaxEdges;
  dtPlannerEdge* m_Edges;
  int32_t m_EdgeCount;
};

dtVelocityPlanner* dtCreateVelocityPlanner();
void dtDestroyVelocityPlanner(dtVelocityPlanner* planner);
