/*
 * Blends baked probe lighting for a position out of a mesh of cells. Loading through Transfer and
 * Awake, SetData and SetBakedCoefficients all end in Validate, whose verdict m_DataUsable makes
 * GetCellCount report zero cells for bad data. The lookup indexes its arrays without checking
 * again, so it relies on that verdict. GetInterpolatedLightProbe picks a start cell,
 * FindTetrahedron walks from neighbour to neighbour, and GetOuterCellWeights with the equation
 * solvers handles cells outside the hull. The renderer's remembered cell is only a hint for the
 * next walk.
 */
#include "Runtime/Camera/Lighting/LightProbes.h"
#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/Camera/Lighting/LightmapSettings.h"
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

IMPLEMENT_ENGINE_CLASS(LightProbes, nullptr, nullptr)

template<class TransferFunction>
void Matrix3x4f::Transfer(TransferFunction& transfer)
{
  static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23"};
  // Fields go row by row although storage is by columns: e01, the second field, is m_Data[3].
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 4; ++column)
      transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
}

template<class TransferFunction>
void LightProbeCoefficients::Transfer(TransferFunction& transfer)
{
  static const char* const kNames[kLightProbeCoefficientCount] = {
    "sh[0]",  "sh[1]",  "sh[2]",  "sh[3]",  "sh[4]",  "sh[5]",  "sh[6]",  "sh[7]",  "sh[8]",  "sh[9]",  "sh[10]", "sh[11]", "sh[12]", "sh[13]",
    "sh[14]", "sh[15]", "sh[16]", "sh[17]", "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
  // Each float is a field of its own, with the brackets as part of its name, not an element of a
  // serialized array.
  for (int i = 0; i < kLightProbeCoefficientCount; ++i)
    transfer.Transfer(sh[i], kNames[i]);
}

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
  static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
  static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
  for (int i = 0; i < 4; ++i)
    transfer.Transfer(indices[i], kIndices[i]);
  for (int i = 0; i < 4; ++i)
    transfer.Transfer(neighbors[i], kNeighbors[i]);
  transfer.Transfer(matrix, "matrix");
}

// Nothing is cached here, so a change of level settings shows on the next call.
LightProbes* GetLightProbes()
{
  LightmapSettings* settings = GetLightmapSettingsPtr();
  if (settings == nullptr)
    return nullptr;
  return dynamic_instanceID_cast<LightProbes>(settings->GetLightProbesInstanceID());
}

// Usable from the start: empty data passes CheckData too, and with no cells the lookup answers
// zeros.
LightProbes::LightProbes(MemoryLabel label, CreationKind kind) : NamedObject(label, kind), m_DataUsable(true)
{
}

LightProbes::~LightProbes() = default;

void LightProbes::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  // Transfer fills the arrays unchecked, so they must be checked here before a lookup indexes
  // them.
  Validate();
}

// The old data is gone even when the new data fails the check. Cell indices that renderers
// remember may then be stale, which the walk tolerates because it uses them only as a start.
void LightProbes::SetData(std::vector<Vector3f> positions, std::vector<LightProbeCoefficients> coefficients,
                          std::vector<Tetrahedron> tetrahedra, std::vector<Vector3f> hullRays)
{
  m_BakedPositions = std::move(positions);
  m_BakedCoefficients = std::move(coefficients);
  m_Tetrahedra = std::move(tetrahedra);
  m_HullRays = std::move(hullRays);
  Validate();
}

std::string LightProbes::CheckData() const
{
  const size_t probes = m_BakedPositions.size();
  const size_t cells = m_Tetrahedra.size();
  if (m_BakedCoefficients.size() != probes)
    return FormatToString("%i coefficient sets for %i probes", int(m_BakedCoefficients.size()), int(probes)).c_str();
  for (size_t c = 0; c < cells; ++c)
  {
    const Tetrahedron& cell = m_Tetrahedra[c];
    // A negative fourth index marks an outer cell, which has three probes and is open on the far
    // side.
    const bool outer = cell.indices[3] < 0;
    for (int i = 0; i < 4; ++i)
    {
      if (i == 3 && outer)
        continue;
      // The unsigned cast catches negatives with the same test: -1 becomes 4294967295, beyond the
      // probe count.
      if (unsigned(cell.indices[i]) >= probes)
        return FormatToString("cell %i names probe %i of %i", int(c), cell.indices[i], int(probes)).c_str();
      // Hull rays are indexed by probe number, not by cell, so the array must reach the highest
      // probe used by an outer cell.
      if (outer && unsigned(cell.indices[i]) >= m_HullRays.size())
        return FormatToString("cell %i needs the hull ray of probe %i, there are %i", int(c), cell.indices[i], int(m_HullRays.size())).c_str();
    }
    // All four neighbours must exist, for outer cells too; a negative one fails the data.
    for (int i = 0; i < 4; ++i)
      if (unsigned(cell.neighbors[i]) >= cells)
        return FormatToString("cell %i names neighbour %i of %i", int(c), cell.neighbors[i], int(cells)).c_str();
  }
  return std::string();
}

// Has to run after every change to the arrays, since GetCellCount trusts the stored verdict.
// Damaged arrays are kept, not cleared.
void LightProbes::Validate()
{
  const std::string problem = CheckData();
  m_DataUsable = problem.empty();
  if (!m_DataUsable)
    ErrorStringObject(FormatToString("Light probe data is damaged (%s); the probes give no lighting.", problem.c_str()), this);
}

std::vector<float> LightProbes::GetCoefficientFloats() const
{
  std::vector<float> out(m_BakedPositions.size() * kLightProbeCoefficientCount, 0.0f);
  // The smaller count keeps the copy in bounds when positions and sets disagree. Probe i starts at
  // float 27 x i, so probe 2 starts at 54.
  const size_t sets = std::min(m_BakedPositions.size(), m_BakedCoefficients.size());
  for (size_t i = 0; i < sets; ++i)
    std::memcpy(&out[i * kLightProbeCoefficientCount], m_BakedCoefficients[i].sh, sizeof(m_BakedCoefficients[i].sh));
  return out;
}

void LightProbes::SetBakedCoefficients(const float* values, int count)
{
  const int probes = GetProbeCount();
  // The count is in floats, not sets: 4 probes need exactly 108.
  if (values == nullptr || count != probes * kLightProbeCoefficientCount)
  {
    ErrorString(FormatToString("Number of coefficient sets (%i) has to be equal to current light probe count (%i).",
                               count / kLightProbeCoefficientCount, probes));
    return;
  }
  // The resize makes the set count match the probes, so data refused only for that mismatch
  // becomes usable at the Validate below.
  m_BakedCoefficients.resize(size_t(probes));
  for (int i = 0; i < probes; ++i)
    std::memcpy(m_BakedCoefficients[size_t(i)].sh, values + i * kLightProbeCoefficientCount, sizeof(float) * kLightProbeCoefficientCount);
  Validate();
}

// Returns one real root of x^3 + ax^2 + bx + c. Shifting x by a/3 removes the square term and
// leaves y^3 + 3py + 2q = 0, and the sign of d tells how many real roots there are.
double SolveMonicCubic(double a, double b, double c)
{
  const double a3 = a / 3.0;
  const double p = b / 3.0 - a3 * a3;
  const double q = a3 * a3 * a3 - a3 * b / 2.0 + c / 2.0;
  const double d = q * q + p * p * p;
  if (d >= 0.0)
  {
    const double u = std::cbrt(std::sqrt(d) - q);
    // p = 0 and q > 0: the root is the cube root of -2q, which u - p/u reaches as p -> 0.
    if (u == 0.0)
      return std::cbrt(-2.0 * q) - a3;
    return u - p / u - a3;
  }
  // Three distinct real roots: the cosine form gives the largest, as phi/3 is at most 60 degrees.
  // For a = -6, b = 11, c = -6 (roots 1, 2, 3), p = -1/3 and q = 0, so phi is 90 degrees and the
  // result is 1 + 2 = 3.
  const double r = std::sqrt(-p * p * p);
  // The clamp keeps rounding from pushing the ratio past 1, where acos gives NaN.
  const double phi = std::acos(std::max(-1.0, std::min(1.0, -q / r)));
  const double m = std::cbrt(r);
  return std::cos(phi / 3.0) * (m - p / m) - a3;
}

// Takes the root with the positive square root: 1, -3, 2 gives (1 + 3) / 2 = 2. A tiny a falls
// back to the linear equation, and 0 stands for no solution.
float SolveQuadratic(float a, float b, float c)
{
  if (std::fabs(a) < 1e-5f)
    return std::fabs(b) > 1e-5f ? -c / b : 0.0f;
  const float disc = b * b - 4.0f * a * c;
  if (disc < 0.0f)
    return 0.0f;
  return (std::sqrt(disc) - b) * 0.5f / a;
}

Vector3f TriangleBarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
  // The largest component of the normal names the axis to drop, which keeps the projected triangle
  // as large as possible and the divisor far from zero. The triangle must have some area.
  const Vector3f n = Cross(b - a, c - a);
  const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
  int s, r;
  float denominator;
  if (ax >= ay && ax >= az)
  {
    s = 1; r = 2; denominator = n.x;
  }
  else if (ay >= az)
  {
    // Dropping y leaves x and z in the opposite winding to the normal, hence the minus sign;
    // without it the weights would change sign.
    s = 0; r = 2; denominator = -n.y;
  }
  else
  {
    s = 0; r = 1; denominator = n.z;
  }
  auto area = [s, r](const Vector3f& P, const Vector3f& Q, const Vector3f& R) {
    return (P[s] - Q[s]) * (Q[r] - R[r]) - (Q[s] - R[s]) * (P[r] - Q[r]);
  };
  const float u = area(p, b, c) / denominator;
  const float v = area(p, c, a) / denominator;
  return Vector3f(u, v, 1.0f - u - v);
}

void LightProbes::GetOuterCellWeights(const Vector3f& point, const Tetrahedron& cell, Vector4f& weights, float& t) const
{
  const Vector3f& p0 = m_BakedPositions[size_t(cell.indices[0])];
  const Vector3f& p1 = m_BakedPositions[size_t(cell.indices[1])];
  const Vector3f& p2 = m_BakedPositions[size_t(cell.indices[2])];
  // The sign tells the side of the hull triangle; the size is no distance.
  const float s = Dot(point - p0, Cross(p2 - p0, p1 - p0));
  t = s;
  if (s < 0.0f)
  {
    // The point is on the inner side. A fourth weight of -1 is the lowest, so the walk leaves
    // through neighbors[3].
    weights = Vector4f(0, 0, 0, -1);
    return;
  }
  const Matrix3x4f& m = cell.matrix;
  const float A = m.Get(0, 0) * point.x + m.Get(0, 1) * point.y + m.Get(0, 2) * point.z + m.Get(0, 3);
  const float B = m.Get(1, 0) * point.x + m.Get(1, 1) * point.y + m.Get(1, 2) * point.z + m.Get(1, 3);
  const float C = m.Get(2, 0) * point.x + m.Get(2, 1) * point.y + m.Get(2, 2) * point.z + m.Get(2, 3);
  // The corners slide along their rays by t, and the matrix rows give the coefficients of the
  // equation for the t at which the moved triangle's plane passes through the point. The cubic has
  // an implied leading 1; the quadratic uses A as its leading term.
  t = cell.indices[3] == -1 ? float(SolveMonicCubic(A, B, C)) : SolveQuadratic(A, B, C);
  const Vector3f q0 = p0 + m_HullRays[size_t(cell.indices[0])] * t;
  const Vector3f q1 = p1 + m_HullRays[size_t(cell.indices[1])] * t;
  const Vector3f q2 = p2 + m_HullRays[size_t(cell.indices[2])] * t;
  const Vector3f w = TriangleBarycentricCoordinates(q0, q1, q2, point);
  // The fourth weight is 0, so a point outside this cell leaves by one of the first three
  // neighbours.
  weights = Vector4f(w.x, w.y, w.z, 0.0f);
}

// On success cellIndex names the containing cell. Inner cells never write t, so it has meaning
// only when the found cell is an outer one.
bool LightProbes::FindTetrahedron(const Vector3f& point, int& cellIndex, Vector4f& weights, float& t) const
{
  const int cells = GetCellCount();
  if (cells == 0)
    return false;
  if (cellIndex < 0 || cellIndex >= cells)
    cellIndex = 0;
  for (int steps = 0; steps < cells; ++steps)
  {
    const Tetrahedron& cell = m_Tetrahedra[size_t(cellIndex)];
    if (cell.indices[3] >= 0)
    {
      // Inner cells use just the 3x3 part of the matrix, relative to the fourth probe; that
      // probe's weight is what remains to make the sum 1.
      const Vector3f d = point - m_BakedPositions[size_t(cell.indices[3])];
      const Matrix3x4f& m = cell.matrix;
      weights.x = m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
      weights.y = m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
      weights.z = m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z;
      weights.w = 1.0f - weights.x - weights.y - weights.z;
    }
    else
      GetOuterCellWeights(point, cell, weights, t);
    const float w0 = weights.x, w1 = weights.y, w2 = weights.z, w3 = weights.w;
    // Rounding leaves a point on a shared face or corner a hair outside every cell
    // around it (the walk would step between them for ever): that much is inside.
    const float inside = -1e-5f;
    if (w0 >= inside && w1 >= inside && w2 >= inside && w3 >= inside)
      return true;
    // The lowest weight names the corner the point lies farthest beyond, and the neighbour of the
    // same number is across the opposite face. Weights 0.5, -0.2, 0.4, 0.3 lead to neighbors[1].
    int face;
    if (w0 < w1 && w0 < w2 && w0 < w3)
      face = 0;
    else if (w1 < w2 && w1 < w3)
      face = 1;
    else if (w2 < w3)
      face = 2;
    else
      face = 3;
    cellIndex = cell.neighbors[face];
    if (cellIndex < 0 || cellIndex >= cells)
      return false;
  }
  // Every cell was visited once without a containing one (a cycle, or NaN weights).
  return false;
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* coefficients, int& cellIndex,
                                           Vector4f& weights, float& t) const
{
  // Cleared first, so each early return leaves zero lighting and the blend below can add up.
  std::fill(coefficients, coefficients + kLightProbeCoefficientCount, 0.0f);
  const int cells = GetCellCount();
  if (cells == 0)
  {
    cellIndex = -1;
    weights = Vector4f(0, 0, 0, 0);
    return;
  }
  // A valid start from the caller wins over the renderer's cell. If that one is out of range too,
  // the walk starts at cell 0.
  if ((cellIndex < 0 || cellIndex >= cells) && renderer != nullptr)
    cellIndex = renderer->GetLastLightProbeTetIndex();
  if (!FindTetrahedron(position, cellIndex, weights, t))
  {
    cellIndex = -1;
    weights = Vector4f(0, 0, 0, 0);
    return;
  }
  // Stored only on success, so a failed search leaves the renderer's earlier hint in place.
  if (renderer != nullptr)
    renderer->SetLastLightProbeTetIndex(cellIndex);
  const Tetrahedron& cell = m_Tetrahedra[size_t(cellIndex)];
  // An outer cell's fourth index is negative and must not reach the coefficient array.
  const int corners = cell.indices[3] >= 0 ? 4 : 3;
  const float w[4] = {weights.x, weights.y, weights.z, weights.w};
  for (int k = 0; k < corners; ++k)
  {
    const float* set = m_BakedCoefficients[size_t(cell.indices[k])].sh;
    for (int j = 0; j < kLightProbeCoefficientCount; ++j)
      coefficients[j] += w[k] * set[j];
  }
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  // The arrays hold only numbers, so a pass that looks for object references can skip them.
  // m_DataUsable is not serialized; Awake works it out again.
  if constexpr (!TransferFunction::kIsPPtrVisitor)
  {
    transfer.Transfer(m_BakedPositions, "bakedPositions", TransferMetaFlags(1));
    transfer.Transfer(m_BakedCoefficients, "bakedCoefficients");
    transfer.Transfer(m_Tetrahedra, "tetrahedra", TransferMetaFlags(1));
    transfer.Transfer(m_HullRays, "hullRays", TransferMetaFlags(1));
  }
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)
