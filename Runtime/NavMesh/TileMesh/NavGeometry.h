#pragma once
// Geometric routines shared by the tile linking and the queries. Points are
// float[3] with y up; the 2D routines work in the (x, z) plane. The tolerances
// are part of the behaviour at edges and corners.

float dtSquareRoot(float x);
// Scales v to unit length; a zero (or non-finite) vector stays as it is.
void dtNormalize3(float* v);
void dtClosestPointOnTriangle(float* out, const float* p, const float* a, const float* b, const float* c);
float dtDistPtSegSq2D(const float* p, const float* a, const float* b, float& t);
bool dtTriangleHeightAt(const float* p, const float* a, const float* b, const float* c, float& height);
bool dtPointInConvexPoly(const float* p, const float* verts, int n);
bool dtPolyEdgeDistances(const float* p, const float* verts, int n, float* ed, float* et);
bool dtRayCircle2D(const float* o, const float* d, const float* c, float r, float& t);
bool dtLineThrough2D(const float* a, const float* b, float& nx, float& k, float& nz);
bool dtClipSegmentByPoly2D(const float* p0, const float* p1, const float* verts, int n,
                           float& tmin, float& tmax, int& segMin, int& segMax);
void dtProjectPoly2D(const float* axis, const float* verts, int n, float& rmin, float& rmax);
bool dtPolysOverlap2D(const float* polyA, int nA, const float* polyB, int nB);
bool dtSweepCircleEdge(const float* a, const float* b, const float* s, const float* e, float r, float& t);
