#pragma once
// Baked light probes: positions, nine RGB spherical-harmonics coefficients per probe,
// a tetrahedralisation of the probes (inner cells, and outer cells that extend each
// hull triangle outwards along per-probe rays) and the walk that finds the cell around
// a point and blends its probes. The data come from files and are checked when they
// arrive: an asset that fails the checks keeps its probes but answers zero lighting.
// Main thread only.

#include <string>
#include <vector>
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/SerializeMacros.h"

class Renderer;

// Twelve floats held by columns: element (row, column) at row + 3 x column.
struct Matrix3x4f
{
  float m_Data[12] = {};
  float Get(int row, int column) const { return m_Data[row + 3 * column]; }
  float& Get(int row, int column) { return m_Data[row + 3 * column]; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
  static const char* GetTypeString() { return "Matrix3x4f"; }
};

enum { kLightProbeCoefficientCount = 27 };

// One probe's coefficients: nine SH terms, each red, green, blue.
struct LightProbeCoefficients
{
  float sh[kLightProbeCoefficientCount] = {};
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
  static const char* GetTypeString() { return "LightmapData"; }
};

struct Tetrahedron
{
  // Outer cell: indices[3] < 0 (-1 cubic, other negatives quadratic).
  int indices[4] = {0, 0, 0, 0};
  int neighbors[4] = {0, 0, 0, 0};
  Matrix3x4f matrix;
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
  static const char* GetTypeString() { return "Tetrahedron"; }
};

class LightProbes : public NamedObject
{
  DECLARE_ENGINE_CLASS(LightProbes, NamedObject, 197)
  DECLARE_OBJECT_SERIALIZE()
public:
  LightProbes(MemoryLabel label, CreationKind kind);
  ~LightProbes() override;

  void Awake(AwakeReason reason) override;

  // Replaces the data and checks it (as a load does).
  void SetData(std::vector<Vector3f> positions, std::vector<LightProbeCoefficients> coefficients, std::vector<Tetrahedron> tetrahedra,
               std::vector<Vector3f> hullRays);
  // Empty when the data is consistent, else what is wrong with it.
  std::string CheckData() const;
  bool IsDataUsable() const { return m_DataUsable; }

  // coefficients (27 floats) from the cell around position; cellIndex is the search
  // start (-1: the renderer's last cell, else 0) and the cell found (-1: none).
  void GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* coefficients, int& cellIndex, Vector4f& weights,
                                 float& t) const;
  // count must be the probe count x 27; else logged and nothing changes.
  void SetBakedCoefficients(const float* values, int count);

  int GetProbeCount() const { return int(m_BakedPositions.size()); }
  int GetCellCount() const { return m_DataUsable ? int(m_Tetrahedra.size()) : 0; }
  const std::vector<Vector3f>& GetPositions() const { return m_BakedPositions; }
  const std::vector<LightProbeCoefficients>& GetCoefficients() const { return m_BakedCoefficients; }
  const std::vector<Tetrahedron>& GetTetrahedra() const { return m_Tetrahedra; }
  const std::vector<Vector3f>& GetHullRays() const { return m_HullRays; }
  // 27 floats per probe; probes without a coefficient set read as zeros.
  std::vector<float> GetCoefficientFloats() const;

  // The walk: false when no cell contains the point (a neighbour out of range, or the
  // step limit, one step per cell, reached).
  bool FindTetrahedron(const Vector3f& point, int& cellIndex, Vector4f& weights, float& t) const;
  void GetOuterCellWeights(const Vector3f& point, const Tetrahedron& cell, Vector4f& weights, float& t) const;

private:
  void Validate();

  std::vector<Vector3f> m_BakedPositions;
  std::vector<LightProbeCoefficients> m_BakedCoefficients;
  std::vector<Tetrahedron> m_Tetrahedra;
  std::vector<Vector3f> m_HullRays;
  bool m_DataUsable;
};

// The level's probes (through its LightmapSettings), or null.
LightProbes* GetLightProbes();

double SolveMonicCubic(double a, double b, double c);
float SolveQuadratic(float a, float b, float c);
Vector3f TriangleBarycentricCoordinates(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p);
