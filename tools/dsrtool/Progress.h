// A line on standard error that shows, while a long step runs, what dsrtool is doing and for how
// long, so that a command on a large document does not sit silent for seconds:
//
//   dsrtool: reading big.dsr (120 MB) [     <=>           ] 3 s
//
// The reader, the merge and the writer report nothing of their own progress, so the bar shows
// activity rather than a share done. It appears only where a person watches (standard error is a
// terminal) and only for large input; the line is cleared when the step ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace dsrtool {

// Input at least this large gets a progress line.
constexpr uint64_t kProgressFromBytes = uint64_t{16} << 20;

class ProgressLine {
 public:
  // Shows "dsrtool: WHAT (N MB)" with the bar when standard error is a terminal and `bytes` (the
  // size of the input the step works through) is at least kProgressFromBytes; else shows nothing.
  ProgressLine(std::string what, uint64_t bytes);
  // Stops and clears the line.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

 private:
  void Run();

  std::string text_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  size_t width_ = 0;  // of the longest line drawn, for clearing it
  std::thread thread_;
};

}  // namespace dsrtool
