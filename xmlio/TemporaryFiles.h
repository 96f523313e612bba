// Temporary files that must not outlive an interrupted program. A save registers its temporary file
// before it creates it, and lets it go once the file is moved onto its target or removed. A program
// that calls RemoveTemporaryFilesOnInterrupt() then has every registered file removed when SIGINT,
// SIGTERM or SIGHUP ends it (on Windows: Ctrl-C, Ctrl-Break, a closed console, logoff or shutdown),
// after which it ends as the signal would have ended it (status 128 + the signal's number in a
// shell). The handler only reads fixed slots and removes files by name: calls that are safe in a
// signal handler.
#pragma once

#include <string>

namespace xmlio {

// One registered temporary file; let go when destroyed or by Release.
class TemporaryFileRegistration {
 public:
  TemporaryFileRegistration() = default;
  // Registers `path`. A path too long for the fixed slots, or one past the number of slots, is not
  // registered (the save goes on; only an interrupt would leave that file).
  explicit TemporaryFileRegistration(const std::string& path);
  ~TemporaryFileRegistration() { Release(); }
  TemporaryFileRegistration(TemporaryFileRegistration&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }
  TemporaryFileRegistration& operator=(TemporaryFileRegistration&& other) noexcept;
  TemporaryFileRegistration(const TemporaryFileRegistration&) = delete;
  TemporaryFileRegistration& operator=(const TemporaryFileRegistration&) = delete;

  // The file is no longer this program's to remove (moved onto its target, or removed).
  void Release();

  // Windows: the open handle of the file, which the handler marks for deletion (a file open
  // without sharing cannot be deleted by name); null once the file is closed. Unused elsewhere.
  void AttachHandle(void* handle);

 private:
  int slot_ = -1;
};

// Installs the handlers that remove the registered files on an interrupt. A signal the program was
// started with ignored (nohup's SIGHUP) stays ignored.
void RemoveTemporaryFilesOnInterrupt();

}  // namespace xmlio
