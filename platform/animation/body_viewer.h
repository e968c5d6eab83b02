// BodyViewer: a look-at-it-by-eye bench for character bodies. Lays the listed body templates
// out in a grid, plays every state of each body's animator in turn, then lets them drop as
// ragdolls (when the bodies carry a Ragdoll) and starts over.
#pragma once

#include <string>
#include <vector>

#include "platform/animation/animation.h"

namespace engine {

class BodyViewer : public Component {
  SP_COMPONENT(BodyViewer)

 public:
  std::vector<std::string> bodies;  // template paths under assets/resources ("Bodies/CameraMan")
  int columns = 4;                  // [Limit: >= 1]
  float spacing = 2.5f;             // [Units: m] between grid cells
  float stateSeconds = 1.5f;        // [Units: s] how long each state shows
  float ragdollSeconds = 3.0f;      // [Units: s] how long the bodies lie before it starts over

  void Fields(FieldVisitor& v) override;
  void Start() override;
  void Update() override;

  // The state each body shows now (empty while the bodies lie as ragdolls).
  const std::string& CurrentStateOf(int body) const;
  int BodyCount() const { return static_cast<int>(shown_.size()); }

 private:
  struct Shown {
    Ref<GameObject> object;
    Ref<Animator> animator;
    std::vector<std::string> states;
    int next = 0;
    std::string current;
  };
  void Spawn();
  void ShowNext();
  void SetRagdolls(bool active);

  std::vector<Shown> shown_;
  float timer_ = 0;
  bool lying_ = false;
};

}  // namespace engine
