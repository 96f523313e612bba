// Writing the embedded payload files, each write reported as one numbered progress line on the
// debugger output channel.
#pragma once

#include <cstdint>
#include <string>

#include "installer/Platform.h"

namespace installer {

// Texts of the error lines that name a file ("<path> error: <text>").
constexpr char kCannotOpenText[] = "file cannot opened.";
constexpr char kBackupFailedText[] = "backup cannot be written, left unchanged.";
// Of the line for the device folder when another installer works on the same RIP for too long.
constexpr char kInstallerBusyText[] = "another installer is still working on this RIP, nothing changed.";

class PayloadWriter {
 public:
  explicit PayloadWriter(Platform& platform) : platform_(platform) {}

  // Writes the "BIN" resource `resourceId` to `target` and reports the outcome as one progress line.
  // True only when every byte is in place. A target that cannot be written keeps its previous
  // content: the bytes go to a temporary file that replaces the target only when complete. A
  // read-only target is never replaced. With a `backup` name, a file at `target` that does not
  // already hold the resource's bytes is first copied there (`backedUp`, if given, says whether it
  // was), and stays unreplaced when that fails. A folder or link at a name the write needs (the
  // target itself, target + ".partial", the backup and its ".partial") is left in place, and the
  // write's one line names it instead.
  bool WritePayloadFile(const std::string& target, int resourceId, const std::string& backup = {},
                        bool* backedUp = nullptr);

  // Reports "<path> error: <what>" as one progress line; `what` ends with its full stop.
  void ReportError(const std::string& path, const std::string& what);

  // When something other than a plain file (a folder, a link) stands at `scratch`, a name writing
  // `file` needs (`file` itself among them), reports "<file> error: a folder named <scratch's name>
  // is in the way." ("a link named ..." for a link) and returns true. Nothing at the name, or a
  // plain file: no line, false.
  bool ReportInTheWay(const std::string& file, const std::string& scratch);

  // True when `path` names an existing file or folder (a find-first-file search; wildcards allowed).
  bool FileExists(const std::string& path);

  // Number of progress lines sent so far.
  int64_t LinesReported() const { return counter_; }

 private:
  void Report(const std::string& message);

  Platform& platform_;
  // Numbers the progress lines of the whole run, the first line carrying 1.
  int64_t counter_ = 0;
};

}  // namespace installer
