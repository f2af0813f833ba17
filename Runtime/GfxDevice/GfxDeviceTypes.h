#pragma once
// Vertex channels as the device and the mesh vertex data see them.

enum ShaderChannel
{
  kShaderChannelVertex = 0,
  kShaderChannelNormal = 1,
  kShaderChannelColor = 2,
  kShaderChannelTexCoord0 = 3,
  kShaderChannelTexCoord1 = 4,
  kShaderChannelTangent = 5,
  kShaderChannelCount = 6
};

// Byte size of one vertex of channel 0..5: 12, 12, 4, 8, 8, 16.
int GetVertexChannelSize(int channel);
