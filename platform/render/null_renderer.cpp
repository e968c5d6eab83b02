#include "platform/base/log.h"
#include "platform/render/render_internal.h"

namespace engine {

namespace {

// Draws nothing; simulation and bookkeeping of the components go on as with the GL renderer.
class NullRenderer final : public Renderer {
 public:
  bool HasGL() const override { return false; }
  void RequestScreenshot(const std::string& path) override {
    Log("screenshot {}: headless run, there is no frame to capture", path);
  }

 protected:
  void DrawFrame(int, int) override { render_internal::SimulateEffects(stats_); }
};

}  // namespace

std::unique_ptr<Renderer> CreateNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace engine
