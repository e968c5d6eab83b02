/*
 * Drives the game from EndFrame through handlers ordered by what covers the screen: a full-screen
 * ad, dialogs, the live level, then the result and home screens. A handler that claims the frame
 * ends it. One Attempt carries a level from PlayLiveLevel, which creates it and runs its bot, to
 * SettleEndedAttempt, which moves it through ended, decided and settled. The driver's own taps all
 * pass through TapIfReachable and share one finger with the bot; a refused tap is not queued but
 * tried again on a later frame.
 */
#include "games/bots/auto_player.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "core/data_controller.h"
#include "core/global_controller.h"
#include "core/level_controller.h"
#include "core/stage_controller.h"
#include "games/reward_room/reward_room.h"
#include "platform/base/enum_info.h"
#include "platform/base/log.h"
#include "platform/input/input.h"
#include "platform/object/scene.h"
#include "platform/time/time.h"
#include "platform/ui/ui.h"
#include "ui/dialogs.h"
#include "ui/game_ui_controller.h"
#include "ui/shop.h"
#include "ui/single_level_ui.h"

namespace games {

using core::GlobalController;
using engine::GameObject;

namespace {

constexpr float kSetUpDelay = 0.15f;  // [Units: s] game time: the level's SetUp runs 0.1 s after it is built
constexpr float kShown = 0.9f;        // what counts as faded in (opacity) and scaled in

double Now() { return engine::Time::UnscaledTime(); }

int Coins() {
  core::DataController* d = core::DataController::Instance();
  return d ? d->Data.Coin : 0;
}

GameObject* Child(GameObject* parent, const char* path) {
  if (!parent) return nullptr;
  engine::Transform* t = parent->transform()->Find(path);
  return t ? t->gameObject() : nullptr;
}

// Opacity a person sees (fade groups multiply down the tree) and the scale it is drawn at.
bool FullyShown(GameObject* go) {
  // Both values are products over all ancestors, so small fades add up: groups at 0.95 and 0.94
  // give 0.893, which fails the 0.9 limit although each alone would pass.
  float alpha = 1, scale = 1;
  for (engine::Transform* t = go->transform(); t; t = t->Parent()) {
    if (auto* g = t->gameObject()->GetComponent<engine::CanvasGroup>()) alpha *= g->Alpha;
    const engine::Vector3 s = t->LocalScale();
    scale *= std::min(s.x, s.y);
  }
  return alpha >= kShown && scale >= kShown;
}

}  // namespace

AutoPlayer::AutoPlayer(const AutoPlayOptions& options) : options_(options), aims_(options.Seed) {
  // The stall limit counts from construction, not from the zero of the clock.
  lastProgress_ = Now();
}

AutoPlayer::~AutoPlayer() = default;

std::string AutoPlayer::FormatLine(const AutoPlayRecord& r) {
  return fmt::format("level {} template {} {} {} {:.1f}s coins {}", r.Level, r.Template, r.Kind,
                     r.Win ? "win" : "lose", r.Seconds, r.Coins);
}

// The match is exact and case-sensitive: "Win" gives nullopt.
std::optional<AutoPlayMode> AutoPlayer::ParseMode(const std::string& text) {
  if (text == "win") return AutoPlayMode::Win;
  if (text == "lose") return AutoPlayMode::Lose;
  if (text == "mixed") return AutoPlayMode::Mixed;
  return std::nullopt;
}

// The first reason stands and later ones are dropped. A stall stops EndFrame from driving
// anything, so a finger still held by a bot has to be lifted here.
void AutoPlayer::Stall(const std::string& why) {
  if (!stallReason_.empty()) return;
  stallReason_ = why;
  hands_.LetGo();
  engine::LogError("autoplay: {}", why);
}

void AutoPlayer::Progress() { lastProgress_ = Now(); }

bool AutoPlayer::Reachable(GameObject* target, engine::Vector2& centre) {
  if (!target || !target->ActiveInHierarchy()) return false;
  auto* rt = target->GetComponent<engine::RectTransform>();
  engine::EventSystem* events = engine::EventSystem::Current();
  if (!rt || !events || !FullyShown(target)) return false;
  std::array<engine::Vector2, 4> c;
  rt->GetScreenCorners(c);
  // The mean of the four corners is the centre even for a rotated rectangle: (100,200), (300,200),
  // (300,260) and (100,260) give (200,230).
  centre = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
  if (centre.x < 0 || centre.y < 0 || centre.x > static_cast<float>(engine::Screen::Width()) ||
      centre.y > static_cast<float>(engine::Screen::Height()))
    return false;
  // The topmost element may be a label or icon inside the target, so a hit on a descendant counts.
  // A hit on anything else means the target is covered.
  GameObject* top = events->RaycastTop(centre);
  return top && (top == target || top->transform()->IsChildOf(target->transform()));
}

bool AutoPlayer::TapIfReachable(GameObject* target) {
  // With a cooldown of 0.4, a tap at 10.0 s blocks one at 10.3 s. A finger that is down also
  // blocks, since pressing again would cut short a bot's drag.
  if (Now() - lastTap_ < options_.TapCooldown || hands_.IsPressed()) return false;
  engine::Vector2 at;
  if (!Reachable(target, at)) return false;
  hands_.Tap(at);
  lastTap_ = Now();
  return true;
}

bool AutoPlayer::HandleFullscreenAd() {
  // While the handle is empty the overlay is searched for by name at most once a second; once
  // found, the handle is reused.
  if (!adOverlay_ && Now() - adOverlaySearched_ >= 1.0) {
    adOverlay_ = GameObject::Find("AdOverlay");
    adOverlaySearched_ = Now();
  }
  GameObject* fullscreen = Child(adOverlay_.Get(), "Fullscreen");
  if (!fullscreen || !fullscreen->ActiveInHierarchy()) return false;
  // A finger left down by the bot would make TapIfReachable refuse the close button. True is
  // returned even without a tap, so nothing under the ad is played.
  hands_.LetGo();
  TapIfReachable(Child(fullscreen, "Close"));
  return true;
}

bool AutoPlayer::HandleDialogs() {
  ui::GameUIController* screens = ui::GameUIController::Instance();
  if (!screens) return false;
  if (ui::UIRateUs* rate = screens->rateUI.Get()) {
    engine::CanvasGroup* g = rate->canvas.Get();
    // Any visible, blocking state claims the frame, even halfway through a fade; the tap itself
    // waits until the button is fully shown.
    if (g && g->BlocksRaycasts && g->Alpha > 0) {
      // Closing without stars declines, as a person in a hurry does.
      TapIfReachable(Child(rate->content.Get(), "Close"));
      return true;
    }
  }
  if (GlobalController::CurrentStage == core::StageScreen::Home) {
    if (auto* offer = GameObject::FindObjectOfType<ui::SkinOptions>()) {
      GameObject* dialog = offer->dialog ? offer->dialog->gameObject() : offer->gameObject();
      if (GameObject* select = Child(dialog, "Select"); select && select->ActiveInHierarchy()) {
        TapIfReachable(select);  // the free skin is the one chosen when the offer opens
        return true;
      }
    }
  }
  return false;
}

void AutoPlayer::PlayLiveLevel(core::SingleLevelController& level) {
  // The level object, not its number, identifies an attempt, so a replay built as a new object
  // gets a fresh record, aim and bot.
  if (!attempt_ || attempt_->level.Get() != &level) {
    if (attempt_ && !attempt_->settled)
      engine::LogWarning("autoplay: level {} went away before its outcome; it is not recorded", attempt_->record.Level);
    auto a = std::make_unique<Attempt>();
    a->level = &level;
    a->record.Level = GlobalController::CurrentLevelIndex;
    core::StageController* stage = core::StageController::Instance();
    a->record.Template = stage ? core::LevelController::TemplateNumber(stage->mapIndex, stage->levelLimit)
                               : a->record.Level;
    const std::string type = level.Type().name;
    // The type name wins only when a bot is registered for it, the same precedence MakeBot uses,
    // so the record names the kind that was played.
    a->record.Kind = HasLevelTypeBot(type) ? type : engine::EnumName(level.GameType);
    switch (options_.Mode) {
      case AutoPlayMode::Win: a->aim = BotAim::Win; break;
      case AutoPlayMode::Lose: a->aim = BotAim::Lose; break;
      // One number is drawn per Mixed attempt and its low bit decides: 7 gives Win, 12 gives Lose.
      // The same seed therefore repeats the same sequence of aims.
      case AutoPlayMode::Mixed: a->aim = (aims_() & 1) ? BotAim::Win : BotAim::Lose; break;
    }
    // Two clocks are kept: the unscaled one measures the attempt's length, the game clock times
    // the set-up wait, which must not run out while the game is frozen.
    a->openedAt = Now();
    a->openedGame = engine::Time::GameTime();
    attempt_ = std::move(a);
    Progress();
  }
  Attempt& a = *attempt_;
  if (engine::Time::GameTime() - a.openedGame < kSetUpDelay) return;

  // A revive offer is declined: its skip button once it shows, else the offer runs out.
  if (!a.hudSearched) {
    // Set before the lookup, so a level without this interface is searched once and not on every
    // frame.
    a.hudSearched = true;
    ui::UISingleLevel* hud = dynamic_cast<ui::UISingleLevel*>(level.ui.Get());
    if (!hud) hud = level.gameObject()->GetComponentInChildren<ui::UISingleLevel>(true);
    a.hud = hud;
  }
  if (ui::UISingleLevel* hud = a.hud.Get()) {
    engine::CanvasGroup* revive = hud->canvasRevive.Get();
    // The threshold is far below kShown on purpose: the bot stops as soon as the offer begins to
    // appear, while the skip tap waits for full opacity.
    if (revive && revive->gameObject()->ActiveInHierarchy() && revive->Alpha > 0.01f) {
      hands_.LetGo();
      if (!a.reviveSeen) {
        a.reviveSeen = true;
        engine::Log("autoplay: level {}: the revive offer is declined", a.record.Level);
      }
      if (TapIfReachable(hud->btnSkipRevive.Get()))
        engine::Log("autoplay: level {}: revive skipped by its button", a.record.Level);
      return;
    }
  }

  if (ui::GameUIController* screens = ui::GameUIController::Instance())
    if (TapIfReachable(screens->tapToStart.Get())) return;
  // The bot is made only after the set-up wait, so its factory receives a level that has had time
  // to set up. A missing bot stalls the whole run.
  if (!a.bot) {
    a.bot = MakeBot(level, a.aim);
    if (!a.bot) {
      Stall(fmt::format("level {} (template {}, {}): no bot plays this kind of level", a.record.Level,
                        a.record.Template, a.record.Kind));
      return;
    }
  }
  a.bot->Think(engine::Time::DeltaTime(), hands_);
}

// The attempt is marked settled and stored before the callback runs, so Finished() already counts
// it when OnLevelDone asks.
void AutoPlayer::Settle() {
  Attempt& a = *attempt_;
  a.record.Coins = Coins();
  a.settled = true;
  a.bot.reset();
  records_.push_back(a.record);
  Progress();
  if (OnLevelDone) OnLevelDone(records_.back());
}

// The three flags only go forward, and one call may pass several of them. Once ended is set, the
// later steps no longer depend on the stage's IsOver.
void AutoPlayer::SettleEndedAttempt() {
  if (!attempt_) return;
  Attempt& a = *attempt_;
  ui::GameUIController* screens = ui::GameUIController::Instance();
  if (a.settled) {
    // After a loss the failure screen offers the replay.
    if (!a.record.Win && screens) TapIfReachable(screens->btnReplay.Get());
    return;
  }
  core::StageController* stage = core::StageController::Instance();
  if (!a.ended) {
    // A level that vanished without an outcome stays unsettled here; PlayLiveLevel logs it when
    // the next level replaces it.
    if (!stage || !stage->IsOver) return;
    a.ended = true;
    // Taken on the first frame the stage is seen to be over, so waiting for the result screen or
    // payout does not lengthen the time.
    a.record.Seconds = Now() - a.openedAt;
    hands_.LetGo();
    Progress();
  }
  if (!a.decided) {
    engine::Vector2 at;
    // The level number tells the outcome: an attempt at level 12 is won once the current number
    // reads 13. If it still reads 12, a reachable replay button means a loss.
    if (GlobalController::CurrentLevelIndex != a.record.Level) {
      // The stage moved the level on: a win.
      a.decided = true;
      a.record.Win = true;
      a.coinsAtOutcome = Coins();
      Progress();
    } else if (screens && Reachable(screens->btnReplay.Get(), at)) {
      a.decided = true;
      a.record.Win = false;
      Progress();
    }
  }
  if (!a.decided) return;
  // A loss settles at once. A win waits until the balance differs from the one noted at the
  // outcome, for example 250 becoming 300.
  if (!a.record.Win || Coins() != a.coinsAtOutcome) {
    Settle();
    return;
  }
  // The plain payout: the reward room's claim button, shown a few seconds after the room.
  if (!a.room) a.room = GameObject::FindObjectOfType<UIRewardRoom>();
  if (UIRewardRoom* room = a.room.Get()) {
    engine::CanvasGroup* earn = room->canvasEarn.Get();
    GameObject* claim = Child(earn ? earn->gameObject() : nullptr, "Claim");
    // Without a child named "Claim", a button found under the same canvas is used instead.
    if (!claim && earn)
      if (auto* b = earn->gameObject()->GetComponentInChildren<engine::Button>()) claim = b->gameObject();
    TapIfReachable(claim);
  }
}

void AutoPlayer::EndFrame() {
  // This comes before the early returns so that the last tap is still released after the run has
  // finished or stalled, and before new taps, which need a free finger.
  hands_.NextFrame();
  if (Finished() || Stalled()) return;
  // Progress means an attempt opened, ended, decided or settled; taps do not count. Each phase
  // thus gets the full StallLimit, and the flags select the message.
  if (Now() - lastProgress_ > options_.StallLimit) {
    if (attempt_ && !attempt_->settled && !attempt_->ended)
      Stall(fmt::format("level {} (template {}, {}) stalled: no outcome after {:.0f} s", attempt_->record.Level,
                        attempt_->record.Template, attempt_->record.Kind, Now() - attempt_->openedAt));
    else if (attempt_ && !attempt_->settled)
      Stall(fmt::format("level {} (template {}, {}) stalled: the {} was not settled after {:.0f} s",
                        attempt_->record.Level, attempt_->record.Template, attempt_->record.Kind,
                        attempt_->decided ? "payout" : "result", options_.StallLimit));
    else
      Stall(fmt::format("stalled: no level started for {:.0f} s (scene {}, screen {})", options_.StallLimit,
                        engine::SceneManager::ActiveScene()->Name(), engine::EnumName(GlobalController::CurrentStage)));
    return;
  }
  if (HandleFullscreenAd()) return;
  if (engine::SceneManager::ActiveScene()->Name() != "Game") return;
  core::StageController* stage = core::StageController::Instance();
  if (!stage) return;
  if (HandleDialogs()) return;

  core::LevelController* levels = core::LevelController::Instance();
  core::SingleLevelController* level = levels ? levels->Level.Get() : nullptr;
  if (level && !stage->IsOver && GlobalController::CurrentStage == core::StageScreen::InGame) {
    PlayLiveLevel(*level);
    return;
  }
  SettleEndedAttempt();
  // If the call above has just tapped, the finger is down and this tap is refused, so two taps
  // never share a frame.
  if (GlobalController::CurrentStage == core::StageScreen::Home)
    if (ui::GameUIController* screens = ui::GameUIController::Instance())
      TapIfReachable(Child(screens->startUI ? screens->startUI->gameObject() : nullptr, "BtnPlay"));
}

}  // namespace games
