/*
 * Copies the engine's math types into Eigen ones and makes random rotations and matrices to
 * compare with.
 */
#pragma once
// Conversions to the independent library the math is checked against.

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <random>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

inline Eigen::Matrix4f ToEigen(const Matrix4x4f& m) { return Eigen::Map<const Eigen::Matrix4f>(m.m_Data); }
inline Eigen::Matrix3f ToEigen(const Matrix3x3f& m) { return Eigen::Map<const Eigen::Matrix3f>(m.m_Data); }
inline Eigen::Vector3f ToEigen(const Vector3f& v) { return Eigen::Vector3f(v.x, v.y, v.z); }
// Eigen's constructor takes w first, the engine's takes it last.
inline Eigen::Quaternionf ToEigen(const Quaternionf& q) { return Eigen::Quaternionf(q.w, q.x, q.y, q.z); }

inline Quaternionf RandomRotation(std::mt19937& rng)
{
  // Four normal draws, once normalised, spread evenly over all rotations.
  std::normal_distribution<float> n(0.0f, 1.0f);
  Quaternionf q(n(rng), n(rng), n(rng), n(rng));
  NormalizeQuaternionOrIdentity(q, q);
  return q;
}

inline Matrix4x4f RandomMatrix(std::mt19937& rng, float lo = -2.0f, float hi = 2.0f)
{
  std::uniform_real_distribution<float> u(lo, hi);
  Matrix4x4f m;
  for (float& f : m.m_Data)
    f = u(rng);
  return m;
}

// Same rotation: q and -q are equal rotations.
inline float RotationDistance(const Quaternionf& a, const Quaternionf& b)
{
  // For unit quaternions only: q against -q has a dot product of -1, and 1 - |-1| = 0.
  return 1.0f - std::fabs(Dot(a, b));
}
