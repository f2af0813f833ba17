#pragma once
// Visibility data for a level of the sample, from a "manager Scene" line
//   occlusion = <min x y z> <max x y z> <axis x|y|z> <door object>
// The level's box is cut at the middle of the axis into two cells joined by a door: the
// named object's OcclusionPortal. Every unparented object drawing a cube or plane is a
// static object of the cell that holds its centre.

#include <map>
#include <string>
#include <vector>

class Object;
class Scene;

struct SampleOcclusionObject
{
  std::string name;
  std::map<std::string, std::string> fields;
};

bool ConfigureSampleOcclusion(Scene& scene, const std::string& description, const std::vector<SampleOcclusionObject>& objects,
                              const std::map<std::string, std::map<std::string, Object*> >& components, std::string& problem);
