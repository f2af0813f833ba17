#pragma once
// Drawing renderers with another shader than their own: per material the subshader of
// the replacement shader whose value of the named tag equals the tag's value in the
// first subshader of the material's own shader (subshader 0 with an empty tag), drawn
// with the material's properties. Materials without a match are skipped.

#include <vector>
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Math/Matrix4x4.h"

class Camera;
class Material;
class Shader;
struct RenderQueueEntry;

struct ReplacementEntry
{
  float sortKey;   // larger is nearer
  int subShader;
  Material* material;
  const VisibleNode* node;
  Shader* shader;
  int materialIndex;
};

// The replacement subshader for a material; -1 when it is not drawn.
int FindReplacementSubShader(Material& material, Shader& replacement, const char* tag);
void RenderVisibleListWithReplacement(const VisibleNodes& nodes, Shader* replacement, const char* tag);
void RenderQueueListWithReplacement(const std::vector<RenderQueueEntry>& list, Shader* replacement, const char* tag);
// Sorted by subshader, then nearest first, and drawn.
void DrawReplacementEntries(Camera& camera, const Matrix4x4f& worldToCamera, std::vector<ReplacementEntry>& entries);
