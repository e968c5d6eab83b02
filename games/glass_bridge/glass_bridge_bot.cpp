#include "games/glass_bridge/glass_bridge_bot.h"

#include <cmath>

#include "games/glass_bridge/glass_bridge.h"
#include "platform/input/input.h"

namespace games {

namespace {
// A tap takes a frame or two to reach the level; a little patience avoids doubling it.
constexpr float kTapPause = 0.25f;      // [Units: s]
constexpr float kStartPatience = 2.0f;  // [Units: s]
constexpr float kStandStill = 0.2f;     // [Units: s] still that long: standing

bool StandsOn(const engine::Vector3& feet, const engine::MeshRenderer* pane) {
  if (!pane || !pane->gameObject()->ActiveInHierarchy()) return false;
  const engine::Transform* t = pane->transform();
  const engine::Vector3 c = t->Position();
  const engine::Vector3 half = t->LossyScale() * 0.5f;
  return std::fabs(feet.x - c.x) <= half.x + 0.3f && std::fabs(feet.z - c.z) <= half.z + 0.3f &&
         std::fabs(feet.y - c.y) < 0.5f;
}
}  // namespace

GlassBridgeBot::GlassBridgeBot(GlassBridge& level, BotAim aim) : level_(&level), aim_(aim) {}

void GlassBridgeBot::Watch(float dt) {
  GlassBridge* level = level_.Get();
  // Who stands still: somebody in the air or falling is not standing on anything.
  const size_t n = level->aiCharacters.size();
  lastPos_.resize(n, engine::Vector3(1e9f));
  stillFor_.resize(n, 0);
  for (size_t k = 0; k < n; ++k) {
    const chars::PlonkoCharacter* c = level->aiCharacters[k].Get();
    const engine::Vector3 p = c ? c->transform()->Position() : engine::Vector3(1e9f);
    stillFor_[k] = glm::distance(p, lastPos_[k]) < 1e-3f ? stillFor_[k] + dt : 0;
    lastPos_[k] = p;
  }
  const auto& pairs = level->listGlassPairs;
  if (known_.size() != pairs.size()) known_.assign(pairs.size(), -1);
  for (size_t i = 0; i < pairs.size(); ++i) {
    const GlassPair* p = pairs[i].Get();
    if (!p || known_[i] >= 0) continue;
    const engine::MeshRenderer* a = p->GlassA.Get();
    const engine::MeshRenderer* b = p->GlassB.Get();
    if (!a || !b) continue;
    // A hint flash lights up the holding pane.
    if (const engine::MeshRenderer* hint = p->Hint.Get(); hint && hint->IsActiveAndEnabled() && p->HintAlpha() > 0.5f) {
      const engine::Vector3 h = hint->transform()->Position();
      known_[i] = glm::distance(h, b->transform()->Position()) < glm::distance(h, a->transform()->Position()) ? 1 : 0;
      continue;
    }
    // A pane that is gone broke: the other one holds.
    const bool aGone = !a->gameObject()->ActiveInHierarchy(), bGone = !b->gameObject()->ActiveInHierarchy();
    if (aGone != bGone) {
      known_[i] = aGone ? 1 : 0;
      continue;
    }
    // Somebody standing on a pane (not falling through it) shows it holds.
    for (size_t k = 0; k < n; ++k) {
      const chars::PlonkoCharacter* c = level->aiCharacters[k].Get();
      if (!c || c->CurrentState == chars::CharacterState::Die || stillFor_[k] < kStandStill) continue;
      const engine::Vector3 feet = c->transform()->Position();
      if (StandsOn(feet, a)) known_[i] = 0;
      else if (StandsOn(feet, b)) known_[i] = 1;
      if (known_[i] >= 0) break;
    }
  }
}

void GlassBridgeBot::Tap(int pane, BotHands& hands) {
  // The right half of the screen picks the right pane, wherever the camera is swinging.
  const float w = static_cast<float>(engine::Screen::Width());
  const float h = static_cast<float>(engine::Screen::Height());
  hands.Tap({pane == 1 ? w * 0.75f : w * 0.25f, h * 0.45f});
  sinceTap_ = 0;
}

void GlassBridgeBot::Think(float dt, BotHands& hands) {
  GlassBridge* level = level_.Get();
  if (!level) return;
  sinceTap_ += dt;
  sinceSetUp_ += dt;
  Watch(dt);
  if (sinceTap_ < kTapPause || hands.IsPressed()) return;

  const auto* hud = level->uiGlassBridge.Get();
  if (hud && !hud->levelStarted && !level->IsLevelReady()) {
    // The start tap (no hint yet: the level has not started).
    bool sawHint = false;
    for (int k : known_) sawHint = sawHint || k >= 0;
    // The display's own start prompt is tutorial 0; without one, a moment's patience.
    const bool promptShows = !hud->tut.empty() && hud->tut[0] && hud->tut[0]->ActiveInHierarchy();
    if (!sawHint && (promptShows || sinceSetUp_ > kStartPatience)) {
      const float w = static_cast<float>(engine::Screen::Width());
      const float h = static_cast<float>(engine::Screen::Height());
      hands.Tap({w * 0.5f, h * 0.45f});
      sinceTap_ = -1;  // give the hints a moment before trying again
    }
    return;
  }
  if (!level->IsLevelReady() || level->IsPlayerJumping()) return;
  const int step = level->stepIndex;
  if (step < 0 || step >= static_cast<int>(level->listGlassPairs.size())) return;
  if (step == tappedStep_ && sinceTap_ < 1.0f) return;  // that tap is still on its way
  const int holding = Known(step);
  if (holding < 0) {
    // Never saw this pair: a person would guess.
    Tap(aim_ == BotAim::Win ? 0 : 1, hands);
  } else {
    Tap(aim_ == BotAim::Win ? holding : 1 - holding, hands);
  }
  tappedStep_ = step;
}

void GlassBridgeBot::Register() {
  RegisterBot(core::Game::GlassBridge, [](core::SingleLevelController& level, BotAim aim) -> std::unique_ptr<LevelBot> {
    auto* bridge = dynamic_cast<GlassBridge*>(&level);
    if (!bridge) return nullptr;
    return std::make_unique<GlassBridgeBot>(*bridge, aim);
  });
}

}  // namespace games
