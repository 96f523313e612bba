// A regular file open for reading. Anything else at the path (a folder, a pipe, a device) is
// refused when it is opened, before a byte is read: a pipe without a writer would block, and a
// folder reports sizes that are no file's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace xmlio {

class RegularFile {
 public:
  RegularFile() = default;
  ~RegularFile() { Close(); }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  // Opens `path` (UTF-8). False, with `reason` in the user's words, when nothing is there ("File was
  // not found"), it is not a regular file ("not a regular file") or it cannot be opened.
  bool Open(const std::string& path, std::string& reason);

  bool IsOpen() const { return handle_ != kClosed; }

  // The file's size when it was opened.
  uint64_t Size() const { return size_; }

  // Reads up to `size` bytes from `offset` into `data`; `done` gets the count, 0 at the end of the
  // file. Leaves no position behind, so two threads may read one file at once. False, with
  // `reason`, when the read fails.
  bool ReadAt(uint64_t offset, char* data, size_t size, size_t& done, std::string& reason) const;

  // Closes the file, if one is open.
  void Close() noexcept;

 private:
  // The system's descriptor or handle; both systems use -1 for none.
  static constexpr intptr_t kClosed = -1;
  intptr_t handle_ = kClosed;
  uint64_t size_ = 0;
};

}  // namespace xmlio
