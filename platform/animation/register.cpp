// Registration of the animation components and asset loaders.
#include "platform/animation/animation.h"
#include "platform/animation/body_viewer.h"
#include "platform/animation/ragdoll.h"

namespace engine {

// Makes the animator, body viewer and ragdoll components known to the component registry, and
// routes asset requests for animation clips and animator controllers, by path, to their load
// functions.
void RegisterAnimationComponents() {
  ComponentRegistry::Register<Animator>();
  ComponentRegistry::Register<BodyViewer>();
  ComponentRegistry::Register<Ragdoll>();
  AssetLoader<AnimationClip>::load = [](const std::string& path) { return LoadAnimationClip(path); };
  AssetLoader<AnimatorController>::load = [](const std::string& path) { return LoadAnimatorController(path); };
}

}  // namespace engine
