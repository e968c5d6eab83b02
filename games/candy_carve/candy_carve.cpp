/*
 * Runs the candy level as a chain of camera moves, where each arrival calls the next stage through
 * MoveCamera. SetUp fills the boxes and flies in, StartLevel moves to the table, and OnBoxChosen
 * moves to the picked box, where OnGameStart opens the carving. From then on the level's ready
 * flag is the shared switch: the boxes judge breaks only while it is set, and whichever of
 * Complete and Fail comes first clears it. Both endings finish through StageController after their
 * own camera move.
 */
#include "games/candy_carve/candy_carve.h"

#include "core/camera_controller.h"
#include "core/global_controller.h"
#include "core/sound_controller.h"
#include "core/stage_controller.h"
#include "core/stage_links.h"
#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/object/scene.h"
#include "platform/render/camera.h"
#include "ui/game_ui_controller.h"

namespace games {

namespace {
constexpr int kTutChooseBox = 0;
constexpr int kTutCarve = 1;
constexpr int kTutTapToStart = 2;

void PlayClip(const engine::AssetRef<engine::AudioClip>& clip) {
  if (core::SoundController* s = core::SoundController::Instance(); s && clip.asset) s->PlaySingle(clip.asset);
}

// Removes the suffix wherever it occurs, so a copy named "Star(Clone)" gives "Star" and its
// failure event becomes "candy_fail_Star".
std::string WithoutCloneSuffix(std::string name) {
  static const std::string kSuffix = "(Clone)";
  for (size_t at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix)) name.erase(at, kSuffix.size());
  return name;
}
}  // namespace

void CandyCarve::Fields(engine::FieldVisitor& v) {
  CandyCarveLink::Fields(v);
  v("duration", duration);
  v("camInitPlaceholder", camInitPlaceholder);
  v("listCandyTemplates", listCandyTemplates);
  v("camChoosePlaceholder", camChoosePlaceholder);
  v("camFailPlaceholder", camFailPlaceholder);
  v("camWinPlaceholder", camWinPlaceholder);
  v("camCarvePlaceholder", camCarvePlaceholder);
  v("listCandyBoxes", listCandyBoxes);
  v("playerCharacter", playerCharacter);
  v("executor", executor);
  v("uiCarveCandy", uiCarveCandy);
  v("sfxCracks", sfxCracks);
  v("sfxExecutorBite", sfxExecutorBite);
  v("sfxCrackFail", sfxCrackFail);
  v("tutHand", tutHand);
  v("currentCandyBox", currentCandyBox);
  v("sfxLaughter", sfxLaughter);
}

// The stages hang on `then`, so it has to run even when there is nothing to fly. Without a rig the
// main camera cuts to the pose at once, but `then` still waits for time plus delay: the move to a
// chosen box takes 0.5 + 0.25 = 0.75 s either way. A missing placeholder is logged and the timer
// carries the level on.
void CandyCarve::MoveCamera(engine::Transform* placeholder, float time, float delay, void (CandyCarve::*then)()) {
  engine::Ref<CandyCarve> self = this;
  auto arrive = [self, then] {
    if (CandyCarve* game = self.Get()) (game->*then)();
  };
  if (core::CameraController* cam = core::CameraController::Instance()) {
    cam->MoveAndRotateTo(placeholder, time, delay, arrive, false);
    if (placeholder) return;
  } else if (engine::Camera* main = engine::Camera::main(); main && placeholder) {
    main->transform()->SetPositionAndRotation(placeholder->Position(), placeholder->Rotation());
  }
  if (!placeholder) engine::LogWarning("candy carving '{}': a camera placeholder is missing; the camera stays", name());
  Invoke("CameraArrived", time + delay, arrive);
}

void CandyCarve::ShowTut(int index) {
  if (ui::UICarveCandy* hud = uiCarveCandy.Get()) hud->ShowTut(index);
}
void CandyCarve::HideTut(int index) {
  if (ui::UICarveCandy* hud = uiCarveCandy.Get()) hud->HideTut(index);
}

void CandyCarve::SetUp() {
  SingleLevelController::SetUp();
  if (core::SoundController* s = core::SoundController::Instance(); s && bgm.asset) s->PlayMusic(bgm.asset, true, 1);
  if (core::StageController* stage = core::StageController::Instance()) stage->MainCharacter = playerCharacter.Get();
  MoveCamera(camInitPlaceholder.Get(), 1, 0, &CandyCarve::OnStartLevel);
  if (chars::PlonkoCharacter* p = playerCharacter.Get()) p->SetUp(true);
  else engine::LogWarning("candy carving '{}' has no playerCharacter", name());
  if (chars::PlonkoCharacter* e = executor.Get()) e->SetUp(true);
  else engine::LogWarning("candy carving '{}' has no executor; a failure ends without the blow", name());
  PlayClip(sfxLaughter);
  if (tutHand) tutHand->gameObject()->SetActive(false);

  if (listCandyTemplates.empty())
    engine::LogError("candy carving '{}' has no listCandyTemplates; the boxes stay empty", name());
  for (auto& ref : listCandyBoxes) {
    CandyBox* box = ref.Get();
    if (!box) continue;
    if (!listCandyTemplates.empty()) {
      // Each box draws its own template, so two boxes can hold the same candy.
      const auto& tpl = listCandyTemplates[engine::Random::Range(0, static_cast<int>(listCandyTemplates.size()))];
      engine::Transform* base = box->CandyBase ? box->CandyBase->transform() : box->transform();
      if (engine::GameObject* candy = tpl ? engine::Instantiate(tpl.Get(), base) : nullptr) {
        candy->transform()->SetLocalScale({1, 1, 1});
        // Must follow the Instantiate above: the box collects its pieces from its children, and an
        // earlier call would find none of this candy's.
        box->SetUp(this);
        box->CandyName = WithoutCloneSuffix(candy->Name());
      }
    }
    // Boxes stay disabled through the intro, whether or not they got a candy, until
    // OnCandyBoxPickUp enables them.
    box->SetEnabled(false);
  }
}

void CandyCarve::OnStartLevel() {
  if (started_) return;  // the stage's own start overlay was tapped during the intro
  isReadyToStart_ = true;
  ShowTut(kTutTapToStart);
}

void CandyCarve::OnStartLevelTap() {
  if (core::StageController* stage = core::StageController::Instance()) stage->StartLevel();
  else StartLevel();
  // Cleared here as well as in StartLevel, so IsReadyToStart is false after the tap whatever the
  // stage did with the request.
  isReadyToStart_ = false;
}

void CandyCarve::StartLevel() {
  // Two starts can come: the display's first click and the stage's shared start overlay.
  if (started_) return;
  started_ = true;
  isReadyToStart_ = false;
  HideTut(kTutTapToStart);
  if (ui::UICarveCandy* hud = uiCarveCandy.Get()) hud->isLevelStarted = true;
  if (ui::GameUIController* screens = ui::GameUIController::Instance(); screens && screens->tapToStart)
    screens->tapToStart->SetActive(false);
  MoveCamera(camChoosePlaceholder.Get(), 0.5f, 0, &CandyCarve::OnCandyBoxPickUp);
}

void CandyCarve::OnCandyBoxPickUp() {
  ShowTut(kTutChooseBox);
  for (auto& ref : listCandyBoxes) {
    if (CandyBox* box = ref.Get()) {
      // A box needs both: SetUp disabled the component, and its click handler turns taps away
      // until IsReady is set.
      box->IsReady = true;
      box->SetEnabled(true);
    }
  }
}

void CandyCarve::OnBoxChosen(CandyBox* box) {
  if (!box) return;
  HideTut(kTutChooseBox);
  // Locks every box, the chosen one included, so a tap during the camera flight cannot pick a
  // second one.
  for (auto& ref : listCandyBoxes)
    if (CandyBox* b = ref.Get()) b->DisableTouching();
  if (engine::Transform* cam = camCarvePlaceholder.Get()) {
    // The placeholder keeps its own height and rotation and takes only x and z from the box. For a
    // box at (2, 1, 5) and a placeholder at height 4, the camera goes to (2, 4, 1.2).
    const engine::Vector3 at = box->transform()->Position();
    cam->SetPosition({at.x, cam->Position().y, at.z - kCarveDistance});
  }
  // Set before the camera leaves, because OnGameStart reads it on arrival.
  currentCandyBox = box;
  MoveCamera(camCarvePlaceholder.Get(), 0.5f, 0.25f, &CandyCarve::OnGameStart);
}

void CandyCarve::OnGameStart() {
  ShowTut(kTutCarve);
  // Has to come before the ring check below, since Complete returns at once on a level that is not
  // ready. If the ring is already gone, the level is won without the clock ever starting.
  SetLevelReady(true);
  CandyBox* box = currentCandyBox.Get();
  if (box && box->DropBrokenRingPieces()) {
    Complete();
    return;
  }
  if (ui::UICarveCandy* hud = uiCarveCandy.Get()) hud->StartTimer(duration);
  if (engine::Transform* hand = tutHand.Get(); hand && box) {
    hand->gameObject()->SetActive(true);
    hand->SetPosition(box->GetRandomPiecePos() + engine::Vector3(0, kHandLift, 0));
  }
}

// Called for each harmless break, ring or outer; the first one hides the hint and the hand, and
// later calls find them hidden.
void CandyCarve::OnPieceBroken() {
  HideTut(kTutCarve);
  if (tutHand) tutHand->gameObject()->SetActive(false);
}

void CandyCarve::PlaySfxCrack() {
  if (sfxCracks.empty()) return;
  PlayClip(sfxCracks[engine::Random::Range(0, static_cast<int>(sfxCracks.size()))]);
}

void CandyCarve::PlaySfxCrackFail() { PlayClip(sfxCrackFail); }

void CandyCarve::Complete() {
  // The ready flag makes the two endings exclude each other: after a win a late time-out finds it
  // cleared and Fail does nothing, and the other way round. It also keeps the outer pieces that
  // fall after the win from being judged.
  if (!IsLevelReady()) return;
  SetLevelReady(false);
  HideTut(kTutCarve);
  if (tutHand) tutHand->gameObject()->SetActive(false);
  if (engine::ParticleSystem* fx = eConfetti.Get()) {
    // Burst over the carved candy, where the camera still looks.
    if (CandyBox* box = currentCandyBox.Get(); box && box->CandyBase)
      fx->transform()->SetPosition(box->CandyBase->transform()->Position() + engine::Vector3(0, kConfettiLift, 0));
    fx->Play();
  }
  if (ui::UICarveCandy* hud = uiCarveCandy.Get()) hud->Stop();
  StartCoroutine("CoComplete", CoComplete());
}

engine::Routine CandyCarve::CoComplete() {
  // Holds the view on the carved candy first; with the 1 s camera move, the stage hears of the win
  // about 1.5 s after the last ring piece breaks.
  co_await engine::WaitForSeconds{0.5f};
  MoveCamera(camWinPlaceholder.Get(), 1, 0, &CandyCarve::OnComplete);
}

void CandyCarve::OnComplete() {
  if (chars::PlonkoCharacter* p = playerCharacter.Get()) {
    // The core holds only the shape, because CandyBox::SetUp left ring and outer pieces outside
    // it.
    if (CandyBox* box = currentCandyBox.Get()) p->TakeObject(box->CandyCore.Get());
    p->Celebrate();
  }
  if (core::SoundController* s = core::SoundController::Instance()) s->StopMusic();
  if (core::StageController* stage = core::StageController::Instance()) stage->End(true);
}

void CandyCarve::Fail() {
  if (!IsLevelReady()) return;
  SetLevelReady(false);
  HideTut(kTutCarve);
  if (tutHand) tutHand->gameObject()->SetActive(false);
  if (ui::UICarveCandy* hud = uiCarveCandy.Get()) hud->Stop();
  // One second of delay and one of travel, so the executor's turn comes about 2 s after the
  // mistake.
  MoveCamera(camFailPlaceholder.Get(), 1, 1, &CandyCarve::OnFailCameraArrived);
  // With no current box the name stays empty and the event is plain "candy_fail_".
  const std::string candy = currentCandyBox ? currentCandyBox->CandyName : std::string();
  if (core::StageAnalytics* a = core::StageAnalytics::Current()) a->LogCustomEvent(FailEventName(candy), "", "");
}

void CandyCarve::OnFailCameraArrived() { StartCoroutine("CoExecute", CoExecute()); }

engine::Routine CandyCarve::CoExecute() {
  co_await engine::WaitForSeconds{0};
  engine::Ref<CandyCarve> self = this;
  if (chars::PlonkoCharacter* e = executor.Get()) {
    // The level ends from the blow's callback, through a Ref because the level may be gone by
    // then. Without an executor EndGame runs directly, so a failure still reaches the stage.
    e->FinishOff([self] {
      if (CandyCarve* game = self.Get()) game->EndGame();
    });
  } else {
    EndGame();
  }
}

void CandyCarve::EndGame() {
  if (ui::GameUIController* screens = ui::GameUIController::Instance()) screens->SetBloodAlertActive(true);
  PlayClip(sfxExecutorBite);
  if (core::SoundController* s = core::SoundController::Instance()) s->StopMusic();
  StartCoroutine("CoEndGame", CoEndGame());
}

engine::Routine CandyCarve::CoEndGame() {
  // Leaves half a second for the blood alert and the bite sound before the stage ends the level.
  co_await engine::WaitForSeconds{0.5f};
  if (core::StageController* stage = core::StageController::Instance()) stage->End(false);
}

}  // namespace games
