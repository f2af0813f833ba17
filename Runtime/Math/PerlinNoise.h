#pragma once
// Improved gradient noise on the published 256-entry permutation, about -1..1.
// Coordinates are wrapped on the lattice in floating point, so any finite input,
// however large, gives a defined value.
float PerlinNoise3(float x, float y, float z);
