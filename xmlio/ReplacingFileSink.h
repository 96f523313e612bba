// Writing a file so that the previous file of that name survives every failure: the bytes go to a
// temporary file beside the target, which replaces the target only once it is complete and on disk.
//
// What may be replaced: only a regular file, or nothing. A target that exists and is a folder, a
// device, a pipe or a socket is refused before anything is written, and so is a target that is a
// symbolic link (on Windows: any reparse point): replacing the link would silently turn it into a
// plain file, and following it would let whoever planted it choose which file gets overwritten. The
// caller names the file itself instead. The target is looked at again right before it is replaced.
//
// The temporary file is created exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, CREATE_NEW on Windows), so
// nothing planted under its name (a link, a pipe, another file) is ever opened; it is removed again
// on every failure. By default it gets a fresh, unguessable name next to the target; a caller that
// must find the leftovers of a run that was cut short gives a fixed name instead: a plain file left
// under it is removed first, and anything else there (a folder, a link) is left alone and named in
// the error. A replaced target keeps its permission bits (and, where the
// process may set them, its owner and group); a new target gets the permissions of any new file
// (0666 less the umask). Every error message names the target, not the temporary file.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "xmlio/FileSystem.h"
#include "xmlio/TemporaryFiles.h"
#include "xmlio/XmlWriter.h"

namespace xmlio {

// Why saving a file failed ("cannot save <target>: <reason>"), and at which step.
class SaveError : public std::runtime_error {
 public:
  enum class Step {
    kTarget,   // the target may not be replaced
    kCreate,   // the temporary file cannot be created
    kWrite,    // writing, flushing or closing the temporary file failed
    kReplace,  // the temporary file cannot be moved onto the target
  };
  SaveError(Step step, const std::string& target, const std::string& reason)
      : std::runtime_error("cannot save " + target + ": " + reason), step_(step) {}
  Step step() const { return step_; }

 private:
  Step step_;
};

// Sixteen hexadecimal digits that another process cannot predict: the system's random source,
// mixed with the clock and a counter so that two names never repeat even without it. The part a
// fresh temporary name gets.
std::string RandomUniquePart();

class ReplacingFileSink : public OutputSink {
 public:
  // Yields the part of a temporary name that makes it unique; called again when a name is taken.
  using NameSource = std::function<std::string()>;

  struct Options {
    // The temporary file's fixed name; empty for a fresh, unguessable name beside the target.
    std::string temporary;
    // Refuse a target with the read-only attribute too.
    bool refuseReadOnly = false;
    // Replaces the random name part (tests use it to plant files under the names).
    NameSource uniquePart;
  };

  // Checks the target and creates the temporary file beside it, on the system's file system with a
  // fresh name. Throws SaveError, with nothing created, when the target may not be replaced or the
  // temporary cannot be made.
  explicit ReplacingFileSink(std::string target, NameSource uniquePart = {});
  // The same on `files`, as `options` say.
  ReplacingFileSink(FileSystem& files, std::string target, Options options);
  // Removes the temporary file unless Commit succeeded; the target stays as it was.
  ~ReplacingFileSink() override;
  ReplacingFileSink(const ReplacingFileSink&) = delete;
  ReplacingFileSink& operator=(const ReplacingFileSink&) = delete;

  // Appends bytes to the temporary file; throws SaveError on a failed or short write.
  void Write(const char* data, size_t size) override;

  // Flushes the temporary file to disk and closes it; it then holds every byte written. Throws
  // SaveError when that fails.
  void Complete();

  // Completes the temporary file (if that is not done yet) and moves it onto the target, replacing
  // it. Throws SaveError when that fails; the target is then unchanged.
  void Commit();

  // True when a file was at the target when the sink was made.
  bool ReplacesAFile() const { return replacesAFile_; }

  // The temporary file's path (empty once committed or removed).
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  // Refuses a target that may not be replaced; true when a file is there.
  bool CheckTarget();

  FileSystem& files_;
  std::string target_;
  Options options_;
  std::string temporary_;
  std::unique_ptr<NewFile> file_;
  // The temporary file, for removal on an interrupt (see TemporaryFiles.h).
  TemporaryFileRegistration registration_;
  bool replacesAFile_ = false;
};

}  // namespace xmlio
