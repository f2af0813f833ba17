#pragma once
// The client vertex arrays of the OpenGL device: which ones are enabled and which
// buffer objects are bound, kept process-wide so that draws of the same layout make
// few GL calls. Only the thread owning the main context touches it.
//
// Targets: 1 position, 2 colour, 3 normal, 4 a texture coordinate of no unit,
// 5-12 the coordinate sets of units 0-7, 13-28 the generic attributes 0-15.

#include <cstdint>
#include "Runtime/GfxDevice/opengl/GLIncludes.h"

struct ChannelAssignments;

enum
{
  kClientTargetVertex = 1, kClientTargetColor = 2, kClientTargetNormal = 3, kClientTargetTexCoordUnspecified = 4,
  kClientTargetTexCoord0 = 5, kClientTargetAttrib0 = 13, kClientTargetCount = 29
};

// The source channel feeding each target (-1 none) and the mask of fed targets.
struct ChannelTargetsGL
{
  int8_t source[kClientTargetCount];
  uint32_t mask = 0;

  ChannelTargetsGL();
  void Bind(int channel, int target);
};

// The targets a pass's assignments feed: position, normal and colour from their
// channels, each unit's coordinate source onto its set (uv0 onto unit 0 and uv1
// onto unit 1 when the pass names no source), each generic attribute's source onto
// it; then the bound GLSL program's attributes (when given) onto the targets it linked
// them at.
ChannelTargetsGL ResolveChannelTargetsGL(const ChannelAssignments& channels, const ChannelTargetsGL* program = nullptr);

struct ClientArrayStateGL
{
  GLuint arrayBuffer = 0;
  GLuint elementBuffer = 0;
  uint32_t wanted = 0;
  uint8_t enabled[kClientTargetCount];
};
ClientArrayStateGL& GetClientArrayStateGL();
// A number that moves whenever a buffer bind, an array pointer or the enabled set may
// have changed (and on a reset): a draw that finds it as it left it finds the arrays so too.
uint32_t GetClientArrayEpochGL();

void UnbindBufferObjectsGL();
// The same through the cached binds: nothing is sent for a bind already at 0.
void BindNoBufferObjectsGL();
void ResetClientArrayStateGL();
void ClearWantedClientArraysGL();
// With an array buffer bound the pointer is a byte offset into it.
void SetClientArrayGL(int channel, int target, const void* pointer, int stride);
void SetupClientArrayPointerGL(int target, int components, GLenum type, int stride, const void* pointer);
void ApplyClientArraysGL();
// Cached binds of the array and element buffers.
void BindArrayBufferGL(GLuint buffer);
void BindElementBufferGL(GLuint buffer);
// A buffer being deleted is no longer the bound one.
void ForgetBufferObjectGL(GLuint buffer);
