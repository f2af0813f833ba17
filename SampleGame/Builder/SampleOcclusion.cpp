/*
 * Turns a one-line description and the level's object list into visibility data with two cells and
 * one door between them, then loads it into the scene. The description and the door's portal are
 * checked before anything is built. Objects are sorted into the cells by their centre, while a
 * list of renderers grows in step with the written boxes. The scene gets that list and the portal
 * only after the data has loaded, since the data refers to both by index.
 */
#include "SampleGame/Builder/SampleOcclusion.h"
#include <cstdio>
#include <sstream>
#include "Runtime/Camera/Culling/Renderer.h"
#include "Runtime/Camera/Culling/ZentuScene.h"
#include "Runtime/Camera/OcclusionData/OcclusionPortal.h"
#include "Runtime/Occlusion/PVSDataWriter.h"
#include "Runtime/Occlusion/PVSQuery.h"

namespace
{
// Needs at least count numbers and ignores text after them. On failure the leading entries of out
// may already be overwritten.
bool Floats(const std::string& text, float* out, int count)
{
  std::istringstream in(text);
  for (int i = 0; i < count; ++i)
    if (!(in >> out[i]))
      return false;
  return true;
}

const Object* Find(const std::map<std::string, std::map<std::string, Object*> >& components, const std::string& object, const char* component)
{
  auto o = components.find(object);
  if (o == components.end())
    return nullptr;
  auto c = o->second.find(component);
  return c != o->second.end() ? c->second : nullptr;
}
}

bool ConfigureSampleOcclusion(Scene& scene, const std::string& description, const std::vector<SampleOcclusionObject>& objects,
                              const std::map<std::string, std::map<std::string, Object*> >& components, std::string& problem)
{
  std::istringstream in(description);
  float bounds[6];
  std::string axisName, door;
  for (float& b : bounds)
    in >> b;
  in >> axisName >> door;
  // An unknown axis becomes -1, which the next test rejects before the value is used as an index.
  const int axis = axisName == "x" ? 0 : axisName == "y" ? 1 : axisName == "z" ? 2 : -1;
  if (!in || axis < 0 || bounds[0] >= bounds[3] || bounds[1] >= bounds[4] || bounds[2] >= bounds[5])
    return problem = "occlusion takes \"<min x y z> <max x y z> <axis x|y|z> <door object>\"", false;
  OcclusionPortal* portal = const_cast<OcclusionPortal*>(static_cast<const OcclusionPortal*>(Find(components, door, "OcclusionPortal")));
  if (portal == nullptr)
    return problem = "the door \"" + door + "\" has no OcclusionPortal", false;

  Occlusion::PVSWriterScene level;
  for (int k = 0; k < 3; ++k)
  {
    level.minimum[k] = bounds[k];
    level.maximum[k] = bounds[3 + k];
  }
  Occlusion::PVSWriterTile tile;
  for (int k = 0; k < 3; ++k)
  {
    tile.minimum[k] = level.minimum[k];
    tile.maximum[k] = level.maximum[k];
  }
  // For a box from 0 to 10 along the axis this is 5: cell 0 keeps 0..5 and cell 1 keeps 5..10,
  // both with the full extent on the other two axes.
  const float middle = (bounds[axis] + bounds[3 + axis]) * 0.5f;
  tile.codes = {uint8_t(axis), 3, 3};
  tile.cellOfLeaf = {0, 1};
  tile.cells.resize(2);
  for (int c = 0; c < 2; ++c)
  {
    Occlusion::PVSWriterCell& cell = tile.cells[size_t(c)];
    for (int k = 0; k < 3; ++k)
    {
      cell.minimum[k] = level.minimum[k];
      cell.maximum[k] = level.maximum[k];
    }
    (c == 0 ? cell.maximum : cell.minimum)[axis] = middle;
    Occlusion::PVSWriterPortal doorway;
    doorway.targetCell = uint32_t(1 - c);
    doorway.door = true;
    // Both cells describe the same door from their own side, so both use number 0, the single
    // entry given to SetPVSPortals.
    doorway.portalNumber = 0;
    cell.portals.push_back(doorway);
  }
  std::vector<PPtr<Renderer> > renderers;
  for (const SampleOcclusionObject& object : objects)
  {
    auto mesh = object.fields.find("mesh");
    const Object* renderer = Find(components, object.name, "MeshRenderer");
    // The box below is worked out from position and scale alone, so an object with a parent or a
    // rotation is left out, even if the rotation is zero.
    if (mesh == object.fields.end() || renderer == nullptr || object.fields.count("parent") || object.fields.count("rotation"))
      continue;
    float position[3] = {0, 0, 0}, scale[3] = {1, 1, 1};
    if (object.fields.count("position") && !Floats(object.fields.at("position"), position, 3))
      continue;
    if (object.fields.count("scale") && !Floats(object.fields.at("scale"), scale, 3))
      continue;
    // The primitives span 1 on each axis (the plane is flat in y); a margin for rounding.
    Occlusion::PVSWriterObject box;
    for (int k = 0; k < 3; ++k)
    {
      // The absolute value keeps minimum below maximum for a mirrored object. A cube at 2 with
      // scale 3 spans 0.45 to 3.55, margin included.
      const float half = (mesh->second == "plane" && k == 1) ? 0.0f : 0.5f * std::abs(scale[k]);
      box.minimum[k] = position[k] - half - 0.05f;
      box.maximum[k] = position[k] + half + 0.05f;
    }
    // The index is taken before the box is added. The box and its renderer are appended together,
    // so the same index finds both; a skip between the two would shift every later pair.
    box.sourceIndex = uint32_t(level.objects.size());
    // An object centred exactly on the middle goes to cell 1.
    tile.cells[position[axis] < middle ? 0 : 1].objects.push_back(int(level.objects.size()));
    level.objects.push_back(box);
    renderers.push_back(PPtr<Renderer>(static_cast<Renderer*>(const_cast<Object*>(renderer))));
  }
  // The portal's source index follows those of the objects, so it can be set only when the loop
  // has added them all: with five objects, 0 to 4, it is 5.
  level.portalSources = {uint32_t(level.objects.size())};
  level.tiles.push_back(tile);
  const std::vector<uint8_t> bytes = Occlusion::WritePVSData(level);
  scene.LoadVisibilityData(bytes.data(), bytes.size());
  if (scene.GetPVSData() == nullptr)
    return problem = "the level's visibility data does not load", false;
  scene.SetQueryMode(Occlusion::kQueryPortalTraversal);
  scene.SetPVSObjects(renderers);
  scene.SetPVSPortals({PPtr<OcclusionPortal>(portal)});
  return true;
}
