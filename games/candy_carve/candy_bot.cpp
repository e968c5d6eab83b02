/*
 * Plays a candy level with at most one tap per Think: start the level, choose a ready box, then
 * work round its ring of pieces. The queue built by PlanRing is kept for the rest of the bot's
 * life, and sinceTap_ spaces the taps.
 */
#include "games/candy_carve/candy_bot.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"
#include "platform/base/random.h"
#include "platform/input/input.h"

namespace games {

CandyBot::CandyBot(CandyCarve& level, BotAim aim) : level_(&level), aim_(aim) {}

bool CandyBot::TapWorld(const engine::Vector3& world, BotHands& hands) {
  engine::Vector2 px;
  if (!hands.WorldToScreen(world, px)) return false;
  hands.Tap(px);
  // Reset only when a tap was sent, so an off-screen target costs no waiting time.
  sinceTap_ = 0;
  return true;
}

void CandyBot::PlanRing(CandyBox& box) {
  queue_.clear();
  const engine::Vector3 centre = box.CandyBase ? box.CandyBase->transform()->Position() : box.transform()->Position();
  // The aim selects the tag: winning taps the pieces meant to break, losing taps the others.
  const std::string& wanted =
      aim_ == BotAim::Win ? core::Constants::Tag::CandyPieceToBreak : core::Constants::Tag::CandyPiece;
  for (auto& p : box.listPieces)
    if (p && p->CompareTag(wanted)) queue_.push_back(p);
  auto angle = [&](const engine::Ref<CandyPiece>& p) {
    const engine::Vector3 d = p->transform()->Position() - centre;
    // The angle is zero towards +z and grows towards +x, so offsets -x, +z and +x sort as -1.57, 0
    // and 1.57 and neighbours are tapped in turn.
    return std::atan2(d.x, d.z);
  };
  std::sort(queue_.begin(), queue_.end(),
            [&](const engine::Ref<CandyPiece>& a, const engine::Ref<CandyPiece>& b) { return angle(a) < angle(b); });
  planned_ = true;
}

void CandyBot::Think(float dt, BotHands& hands) {
  CandyCarve* level = level_.Get();
  sinceTap_ += dt;
  if (!level || hands.IsPressed() || sinceTap_ < kTapInterval) return;

  if (level->IsReadyToStart()) {
    // The display's touch pad covers the screen: a tap in the middle starts the level.
    hands.Tap({engine::Screen::Width() * 0.5f, engine::Screen::Height() * 0.5f});
    sinceTap_ = 0;
    return;
  }
  if (!level->currentCandyBox) {
    std::vector<int> ready;
    for (int i = 0; i < static_cast<int>(level->listCandyBoxes.size()); ++i)
      if (CandyBox* b = level->listCandyBoxes[i].Get(); b && b->IsReady && b->Enabled() && !b->isChosen) ready.push_back(i);
    if (ready.empty()) return;
    // The choice is kept while that box stays ready, so a repeated tap goes to the same box.
    if (chosenBox_ < 0 || std::find(ready.begin(), ready.end(), chosenBox_) == ready.end())
      chosenBox_ = ready[engine::Random::Range(0, static_cast<int>(ready.size()))];
    CandyBox* box = level->listCandyBoxes[chosenBox_].Get();
    const float top = box->box ? box->box->bounds().Max().y : box->transform()->Position().y;
    engine::Vector3 at = box->box ? box->box->bounds().center : box->transform()->Position();
    // Aims at the middle of the collider's top face.
    at.y = top;
    TapWorld(at, hands);
    return;
  }
  if (!level->IsLevelReady()) return;
  CandyBox* box = level->currentCandyBox.Get();
  if (!planned_) PlanRing(*box);
  // The next piece still standing; one tapped before that did not break goes to the back.
  while (!queue_.empty() && (!queue_.front() || queue_.front()->isBroken)) queue_.erase(queue_.begin());
  if (queue_.empty()) return;
  engine::Ref<CandyPiece> next = queue_.front();
  queue_.erase(queue_.begin());
  // Rotating A, B, C to B, C, A before the tap gives a piece that survives another turn after the
  // rest.
  queue_.push_back(next);
  TapWorld(next->transform()->Position(), hands);
}

void CandyBot::Register() {
  RegisterBot(core::Game::CarveCandy, [](core::SingleLevelController& level, BotAim aim) -> std::unique_ptr<LevelBot> {
    auto* candy = dynamic_cast<CandyCarve*>(&level);
    // A null here makes MakeBot return null, which the driver treats as a stall.
    if (!candy) return nullptr;
    return std::make_unique<CandyBot>(*candy, aim);
  });
}

}  // namespace games
