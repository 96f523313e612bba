// The file operations a safe write is built from. The system's file system implements them; so does
// the installer over its platform, whose every operation a test can fail. One routine
// (ReplacingFileSink) writes files on either.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace xmlio {

// What is at a path that a file is to be written to.
struct WriteTarget {
  enum class Kind {
    kNothing,  // nothing is there
    kFile,     // a regular file
    kRefused,  // something that must not be replaced (a folder, a link, a device), or a failed query
  };
  Kind kind = Kind::kNothing;
  bool readOnly = false;  // kFile: the read-only attribute (a file without write permission)
  std::string reason;     // kRefused: why, in the user's words ("it is a folder")

  static WriteTarget File(bool readOnly) { return {Kind::kFile, readOnly, {}}; }
  static WriteTarget Refused(std::string reason) { return {Kind::kRefused, false, std::move(reason)}; }
};

// A file created for writing; closed when destroyed. Every call reports failure by its result, with
// the system's words in `reason`.
class NewFile {
 public:
  virtual ~NewFile() = default;
  // Writes all `size` bytes. False when the write fails or the disk fills part-way.
  virtual bool Write(const char* data, size_t size, std::string& reason) = 0;
  // Waits until everything written is on disk.
  virtual bool Flush(std::string& reason) = 0;
  // Closes the file; false when closing reports an error (written bytes may then be lost).
  virtual bool Close(std::string& reason) = 0;
  // The system's handle of the open file where an interrupt handler needs it to remove the file
  // (Windows); null elsewhere and once closed.
  virtual void* Handle() { return nullptr; }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // What is at `path`; a link is looked at itself, never followed.
  virtual WriteTarget Inspect(const std::string& path) = 0;

  // Creates the new file `path` exclusively: nullptr when anything, even a link, already has the
  // name (`taken` is then true) or the file cannot be created. When `like` names a regular file,
  // the new one takes its permissions, and its owner where the process may give it.
  virtual std::unique_ptr<NewFile> CreateNew(const std::string& path, const std::string& like, bool& taken,
                                             std::string& reason) = 0;

  // Moves the file `from` onto `to`, replacing it, and waits until the move is on disk.
  virtual bool Replace(const std::string& from, const std::string& to, std::string& reason) = 0;

  // Removes the file `path`; false when nothing was removed.
  virtual bool Remove(const std::string& path) = 0;
};

// The file system of the system the program runs on.
FileSystem& SystemFileSystem();

}  // namespace xmlio
