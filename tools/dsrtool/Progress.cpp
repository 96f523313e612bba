#include "tools/dsrtool/Progress.h"

#include <chrono>
#include <cstdio>

#include "tools/dsrtool/StandardOutput.h"

namespace dsrtool {
namespace {

// How often the line is drawn again, and the width of the bar.
constexpr auto kTick = std::chrono::milliseconds(125);
constexpr int kBarWidth = 20;
constexpr char kMarker[] = "<=>";
constexpr int kMarkerWidth = 3;

}  // namespace

ProgressLine::ProgressLine(std::string what, uint64_t bytes) {
  if (bytes < kProgressFromBytes || !StandardErrorIsTerminal()) return;
  text_ = "dsrtool: " + what + " (" + std::to_string((bytes + (1u << 19)) >> 20) + " MB) ";
  thread_ = std::thread([this] { Run(); });
}

ProgressLine::~ProgressLine() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // Blanks over the line, so that what follows starts on a clean one.
  const std::string blank = "\r" + std::string(width_, ' ') + "\r";
  std::fputs(blank.c_str(), stderr);
  std::fflush(stderr);
}

void ProgressLine::Run() {
  const auto start = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> lock(mutex_);
  // The first drawing waits one tick: a step that ends at once leaves no flicker.
  for (int tick = 0; !wake_.wait_for(lock, kTick, [this] { return stop_; }); ++tick) {
    // The marker goes to and fro across the bar.
    const int span = kBarWidth - kMarkerWidth;
    const int place = tick % (2 * span) < span ? tick % (2 * span) : 2 * span - tick % (2 * span);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count();
    const std::string line = "\r" + text_ + "[" + std::string(static_cast<size_t>(place), ' ') + kMarker +
                             std::string(static_cast<size_t>(span - place), ' ') + "] " + std::to_string(seconds) + " s";
    width_ = std::max(width_, line.size() - 1);
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace dsrtool
