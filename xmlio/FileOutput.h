// Writing a file so that the previous file of that name survives every failure: the bytes go to a
// temporary file beside the target, which replaces the target only once it is complete and on disk.
//
// What may be replaced: only a regular file, or nothing. A target that exists and is a folder, a
// device, a pipe or a socket is refused before anything is written, and so is a target that is a
// symbolic link (on Windows: any reparse point): replacing the link would silently turn it into a
// plain file, and following it would let whoever planted it choose which file gets overwritten. The
// caller names the file itself instead.
//
// The temporary file gets a fresh, unguessable name next to the target and is created exclusively
// (O_CREAT|O_EXCL|O_NOFOLLOW, CREATE_NEW on Windows), so nothing planted under a name it might take
// (a link, a pipe, another file) is ever opened; it is removed again on every failure. A replaced
// target keeps its permission bits (and, where the process may set them, its owner and group); a
// new target gets the permissions of any new file (0666 less the umask). Every error message names
// the target, not the temporary file.
#pragma once

#include <functional>
#include <string>

#include "xmlio/XmlWriter.h"

namespace xmlio {

class ReplacingFileSink : public OutputSink {
 public:
  // Yields the part of a temporary name that makes it unique; called again when a name is taken.
  using NameSource = std::function<std::string()>;

  // Checks the target and creates the temporary file beside it. Throws std::runtime_error, with
  // nothing created, when the target is not a regular file or the temporary cannot be made.
  // `uniquePart` replaces the random name part (tests use it to plant files under the names).
  explicit ReplacingFileSink(std::string target, NameSource uniquePart = {});
  // Removes the temporary file unless Commit succeeded; the target stays as it was.
  ~ReplacingFileSink() override;
  ReplacingFileSink(const ReplacingFileSink&) = delete;
  ReplacingFileSink& operator=(const ReplacingFileSink&) = delete;

  // Appends bytes to the temporary file; throws std::runtime_error on a failed or short write.
  void Write(const char* data, size_t size) override;

  // Flushes the temporary file to disk and moves it onto the target, replacing it.
  // Throws std::runtime_error when that fails; the target is then unchanged.
  void Commit();

  // The temporary file's path (empty once committed or removed).
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  void Close() noexcept;
  void RemoveTemporary() noexcept;

  std::string target_;
  std::string temporary_;
#ifdef _WIN32
  void* handle_;
#else
  int fd_;
#endif
};

}  // namespace xmlio
