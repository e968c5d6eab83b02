// The reward room as the player sees it after a won level, on the shipped scenes: the medium-
// rectangle ad is up at the bottom, the result title at the top, and the celebrating avatar must
// stand in full view between the title and the reward card, with every button clear of the ad
// and of the others. Checked on the phone shapes we ship for, portrait 9:16 and 9:19.5.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "games/reward_room/reward_room.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"
#include "tests/games/shipped_scenes_fixture.h"

using namespace engine;

namespace {

// A screen rectangle in pixels, y down.
struct Box {
  float left = std::numeric_limits<float>::max(), top = std::numeric_limits<float>::max();
  float right = std::numeric_limits<float>::lowest(), bottom = std::numeric_limits<float>::lowest();
  void Add(Vector2 p) {
    left = std::min(left, p.x), right = std::max(right, p.x);
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
  }
  bool Overlaps(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool Valid() const { return left < right && top < bottom; }
};

std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "[" << b.left << ".." << b.right << " x " << b.top << ".." << b.bottom << "]";
}

Box ScreenBox(const GameObject* go) {
  Box b;
  if (!go) return b;
  std::array<Vector2, 4> c{};
  go->GetComponent<RectTransform>()->GetScreenCorners(c);
  for (const Vector2& p : c) b.Add(p);
  return b;
}

GameObject* Descendant(GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  for (Transform* t : root->GetComponentsInChildren<Transform>(true))
    if (t->gameObject()->Name() == name) return t->gameObject();
  return nullptr;
}

// What is on screen once the reward panel has faded in.
struct Frame {
  Box title;   // the drawn "YOU SURVIVED!" line
  Box avatar;  // every mesh of the avatar, projected through the main camera
  Box total, card, claimX, claim, ad;
  Vector2 screen;
};

struct ScreenShape {
  const char* name;
  int width, height;
};

class RewardRoomLayoutTest : public shipped_scenes::ShippedScenesTest,
                             public testing::WithParamInterface<ScreenShape> {
 protected:
  std::string LevelFolder() const override { return "TestLevel/"; }

  // Wins the first test level and takes the layout while the panel is fully up; the avatar's
  // box spans every frame of its celebration in that time.
  std::optional<Frame> PlayToThePanel() {
    const ScreenShape s = GetParam();
    Screen::SetSize(s.width, s.height);
    Canvas::SetScreenSize({static_cast<float>(s.width), static_cast<float>(s.height)});
    std::optional<Frame> frame;
    games::AutoPlayOptions o;
    o.Levels = 1;
    PlayFromSplash(o, [&] {
      auto* room = GameObject::FindObjectOfType<games::RewardRoom>();
      if (!room || !room->ui || !room->ui->canvas) return;
      CanvasGroup* first = room->ui->canvas.Get();
      if (!first->gameObject()->ActiveInHierarchy() || first->Alpha < 1) return;
      const Frame now = Measure(room);
      if (!frame) frame = now;
      if (!now.avatar.Valid()) return;
      frame->avatar.Add({now.avatar.left, now.avatar.top});
      frame->avatar.Add({now.avatar.right, now.avatar.bottom});
    });
    return frame;
  }

  Frame Measure(games::RewardRoom* room) {
    Frame f;
    f.screen = {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
    GameObject* panel = room->ui->gameObject();
    f.total = ScreenBox(Descendant(panel, "Total"));
    f.card = ScreenBox(Descendant(panel, "Card"));
    f.claimX = ScreenBox(Descendant(panel, "ClaimX"));
    f.claim = ScreenBox(Descendant(panel, "Claim"));
    if (GameObject* mrec = overlay_->MRec(); mrec && mrec->ActiveInHierarchy()) f.ad = ScreenBox(mrec);
    // The title's glyphs, not its (much taller) box.
    if (GameObject* win = GameObject::Find("ResultLabel") ? Descendant(GameObject::Find("ResultLabel"), "Win") : nullptr) {
      if (auto* text = win->GetComponentInChildren<Text>()) {
        const Box box = ScreenBox(text->gameObject());
        const float half = text->PreferredSize().y * 0.5f * text->GetComponent<RectTransform>()->RootCanvas()->ScaleFactor();
        const float mid = (box.top + box.bottom) * 0.5f;
        f.title = {box.left, mid - half, box.right, mid + half};
      }
    }
    if (Camera* cam = Camera::main()) {
      for (MeshRenderer* r : room->avatarCharacter->gameObject()->GetComponentsInChildren<MeshRenderer>()) {
        const auto& mesh = r->mesh.asset;
        if (!mesh) continue;
        const Vector3 lo = mesh->BoundsMin(), hi = mesh->BoundsMax();
        for (int i = 0; i < 8; ++i) {
          const Vector3 corner{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
          const Vector3 p = cam->WorldToScreenPoint(r->transform()->TransformPoint(corner));
          if (p.z > 0) f.avatar.Add({p.x, p.y});
        }
      }
    }
    return f;
  }
};

TEST_P(RewardRoomLayoutTest, TheAvatarStandsClearBetweenTheTitleAndTheCardAndNoButtonMeetsTheAd) {
  const std::optional<Frame> got = PlayToThePanel();
  ASSERT_TRUE(got) << "the reward panel never came up";
  const Frame& f = *got;
  for (const Box* b : {&f.title, &f.avatar, &f.total, &f.card, &f.claimX, &f.claim, &f.ad})
    ASSERT_TRUE(b->Valid()) << "a part of the screen was not found";

  // The avatar in full: on screen, below the title and the coin counter, above the card.
  EXPECT_GE(f.avatar.left, 0);
  EXPECT_LE(f.avatar.right, f.screen.x);
  EXPECT_GE(f.avatar.top, f.title.bottom) << "avatar " << f.avatar << " under the title " << f.title;
  EXPECT_GE(f.avatar.top, f.total.bottom);
  EXPECT_LE(f.avatar.bottom, f.card.top) << "avatar " << f.avatar << " behind the card " << f.card;
  EXPECT_GE(f.avatar.bottom - f.avatar.top, f.screen.y * 0.1f) << "too small to read as the player";

  // Card and buttons: none over another, none under the ad.
  const std::array<std::pair<const char*, const Box*>, 4> parts{
      {{"total", &f.total}, {"card", &f.card}, {"ClaimX", &f.claimX}, {"Claim", &f.claim}}};
  for (size_t i = 0; i < parts.size(); ++i) {
    EXPECT_FALSE(parts[i].second->Overlaps(f.ad)) << parts[i].first << " " << *parts[i].second << " under the ad " << f.ad;
    for (size_t j = i + 1; j < parts.size(); ++j)
      EXPECT_FALSE(parts[i].second->Overlaps(*parts[j].second)) << parts[i].first << " meets " << parts[j].first;
  }
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, RewardRoomLayoutTest,
                         testing::Values(ScreenShape{"tall9x16", 1080, 1920}, ScreenShape{"taller9x19_5", 1080, 2340}),
                         [](const testing::TestParamInfo<ScreenShape>& i) { return std::string(i.param.name); });

}  // namespace
