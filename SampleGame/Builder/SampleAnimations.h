#pragma once
// The description's animation entries: clips built from keys, Animation components, and
// curve values of script fields.
//
//   asset AnimationClip GateSwing
//     wrap = once                     (default, once, loop, pingpong or clamp)
//     compressed = 1                  (rotation curves stored compressed)
//     bounds = 0 1 0 2 2 2            (centre and extent)
//     rotation Hinge = 0 0 0 0 1, 2 0 -0.7 0 0.7   (a path, "." for the root; keys "time x y z w")
//     position Hinge = 0 0 0 0, 2 0 0.2 0         (keys "time x y z"; also "scale <path>")
//     float Hinge/Leaf Material _Color.g = 0 0.3, 2 1   (a component class and field; keys "time value")
//     float . Lantern glow = 0 0, 1 1  (a field of a script of the game assembly, by its class)
//     event OnGateOpened = 2 open     (a script function at a time, with its string)
//   object Gate
//     animation = GateSwing, Other    (an Animation: these clips, the first its default,
//     animationplay = 1                played when it awakes unless 0)
//   Script field value: "curve 0 0.2, 1 1" (keys "time value" with smoothed slopes; after
//   "curve", "loop" or "pingpong" sets both wrap modes).
#include <functional>
#include <map>
#include <string>

class Animation;
class AnimationClip;
class AnimationCurve;
class Object;

// scriptNamed: the instance ID of the script object of a script class (0: none).
bool FillDescribedAnimationClip(AnimationClip& clip, const std::map<std::string, std::string>& fields,
                                const std::function<int(const std::string&)>& scriptNamed, std::string& problem);
bool SetupDescribedAnimation(Animation& animation, const std::string& clips, const std::string& play, const std::map<std::string, Object*>& named,
                             std::string& problem);
// The text after "curve".
bool ParseDescribedCurve(const std::string& text, AnimationCurve& curve, std::string& problem);
