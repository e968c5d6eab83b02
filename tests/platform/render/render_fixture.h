// A fresh engine with the render components registered and a 540x960 screen.
#pragma once

#include "platform/input/input.h"
#include "platform/object/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/components.h"
#include "platform/render/effects.h"
#include "platform/render/renderer.h"
#include "tests/support/engine_fixture.h"

class RenderTest : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::RegisterRenderComponents();
    engine::Screen::SetSize(540, 960);
    // Input is static state, so it is cleared on both sides of a test to keep injected pointers
    // from reaching the next one.
    engine::Input::Reset();
  }
  void TearDown() override {
    engine::Input::Reset();
    EngineTest::TearDown();
  }
  // The pose is set before the Camera is added, but orthographic only afterwards. The returned
  // pointer belongs to a component on the new object, so callers must not delete it.
  engine::Camera* MakeCamera(const engine::Vector3& pos, const engine::Vector3& euler, bool ortho = false) {
    auto* go = engine::GameObject::Create("cam");
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    auto* c = go->AddComponent<engine::Camera>();
    c->orthographic = ortho;
    return c;
  }
};
