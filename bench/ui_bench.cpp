// The interface's per-frame costs on a busy screen (a shop-like grid of 120 rounded tiles, each
// with an icon and a two-line label, inside a scroll view with a mask, under a fade group):
// hit-testing one touch, building the whole draw list, and laying out a rich-text countdown.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_internal.h"

namespace {

using namespace engine;

// Tiles sit three to a row, and the content height uses the integer kTiles / 3, so keep this a
// multiple of three or the last partial row gets no height.
constexpr int kTiles = 120;

// Builds the whole shop screen in its constructor and steps the engine once, so the benchmarks
// that use it start from a screen that has already been through a frame.
struct ShopScreen {
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::unique_ptr<EventSystem> es;
  ShopScreen() {
    Screen::SetSize(1080, 1920);
    es = CreateEventSystem();
    es->SetReadsInput(false);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->MatchWidthOrHeight = 1;
    GameObject* view = GameObject::Create("view", canvas->transform());
    auto* vr = view->AddComponent<RectTransform>();
    vr->AnchorMin = {0, 0};
    vr->AnchorMax = {1, 1};
    // With stretched anchors this is relative to the parent: the view is 80 units narrower and 400
    // shorter than the canvas.
    vr->SizeDelta = {-80, -400};
    view->AddComponent<Image>()->Color = {0, 0, 0, 0.3f};
    view->AddComponent<CanvasGroup>();
    auto* scroll = view->AddComponent<ScrollRect>();
    GameObject* content = GameObject::Create("content", view->transform());
    auto* cr = content->AddComponent<RectTransform>();
    cr->AnchorMin = {0, 1};
    cr->AnchorMax = {1, 1};
    cr->Pivot = {0.5f, 1};
    // 120 tiles make 40 rows of 340 units, so the content is 13600 high, far more than the view
    // shows at once.
    cr->SizeDelta = {0, (kTiles / 3) * 340.0f};
    scroll->Content = cr;
    for (int i = 0; i < kTiles; ++i) {
      GameObject* tile = GameObject::Create("tile", content->transform());
      auto* tr = tile->AddComponent<RectTransform>();
      tr->AnchorMin = tr->AnchorMax = {0, 1};
      tr->SizeDelta = {300, 320};
      // Offsets run from the content's top left corner, with y negative going down. Tile 4 is
      // column 1, row 1, and lands at (500, -510).
      tr->AnchoredPosition = {180 + (i % 3) * 320.0f, -170 - (i / 3) * 340.0f};
      tile->AddComponent<Image>()->CornerRadius = 36;
      tile->AddComponent<Button>();
      GameObject* icon = GameObject::Create("icon", tile->transform());
      icon->AddComponent<RectTransform>()->SizeDelta = {160, 160};
      icon->AddComponent<Image>()->RaycastTarget = false;
      GameObject* label = GameObject::Create("label", tile->transform());
      auto* lr = label->AddComponent<RectTransform>();
      lr->AnchorMin = {0, 0};
      lr->AnchorMax = {1, 0.4f};
      lr->SizeDelta = {0, 0};
      auto* text = label->AddComponent<Text>();
      text->SetText("UNLOCK AT\n<size=60>Lv." + std::to_string(i + 2) + "</size>");
      text->FontSize = 36;
      text->Alignment = TextAnchor::MiddleCenter;
    }
    engine->Step();
  }
  // Members are destroyed in reverse order, so the event system would go before the engine anyway;
  // the explicit reset keeps that order even if the members are rearranged.
  ~ShopScreen() { es.reset(); }
};

void BM_RaycastOneTouch(benchmark::State& state) {
  ShopScreen screen;
  // Kept outside the loop so that its storage can be reused from one iteration to the next.
  std::vector<RaycastHit2D> hits;
  for (auto _ : state) {
    screen.es->RaycastAll({540, 900}, hits);
    benchmark::DoNotOptimize(hits.data());
  }
}
BENCHMARK(BM_RaycastOneTouch);

void BM_BuildDrawList(benchmark::State& state) {
  ShopScreen screen;
  screen.es->BuildDrawList(1080, 1920);  // bakes the glyph atlases once
  size_t vertices = 0;
  for (auto _ : state) vertices = screen.es->BuildDrawList(1080, 1920).vertices.size();
  state.counters["vertices"] = static_cast<double>(vertices);
}
BENCHMARK(BM_BuildDrawList);

// Needs no screen or engine: only the font, the style and one layout object reused by each
// iteration.
void BM_LayoutCountdown(benchmark::State& state) {
  auto font = FontLibrary::Get("");
  TextStyle style;
  style.fontSize = 80;
  style.alignment = TextAnchor::MiddleCenter;
  TextLayout layout;
  for (auto _ : state) {
    LayoutText(font.get(), "TIME TO HIDE\n<size=200>3</size>", style, {1000, 600}, layout);
    benchmark::DoNotOptimize(layout.glyphs.data());
  }
}
BENCHMARK(BM_LayoutCountdown);

}  // namespace

BENCHMARK_MAIN();
