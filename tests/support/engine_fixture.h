// Shared fixture: a fresh engine on the deterministic clock (1/60 s frames), torn down after
// each test so no object, routine or tween leaks into the next.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/log.h"
#include "platform/engine.h"
#include "platform/object/scene.h"
#include "platform/time/scheduler.h"
#include "platform/tween/tween.h"

namespace testing_support {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{});
  }
  void TearDown() override {
    engine_.reset();
    engine::SetLogSink(nullptr);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine_->Step();
  }
  // Runs whole frames until `seconds` of frame time have passed.
  void RunSeconds(float seconds) { engine_->RunFor(seconds); }

  // Loads scene data now (it takes effect at the end of the frame that is stepped).
  void LoadSceneText(const std::string& name, const std::string& json) {
    engine::SceneManager::LoadSceneFromText(name, json);
    Step();
  }

  // Records every warning and error logged from now on.
  std::vector<std::string>& CaptureLog() {
    engine::SetLogSink([this](engine::LogLevel level, std::string_view text) {
      if (level != engine::LogLevel::Info) logged_.emplace_back(text);
    });
    return logged_;
  }
  bool Logged(const std::string& needle) const {
    for (const auto& l : logged_)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<engine::Engine> engine_;
  std::vector<std::string> logged_;
};

// A temporary directory removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }
  // Writes a file under the directory, creating folders on the way.
  void Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

}  // namespace testing_support
