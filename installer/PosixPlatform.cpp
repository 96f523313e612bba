/*
 * Answers the installer's questions about files with direct POSIX calls and passes creating,
 * replacing and removing on to xmlio's system file system. The platform object keeps no state; an
 * open descriptor belongs to the PosixFile that OpenForReading returns. Since the payload lookup
 * reports "not found", PayloadWriter::WritePayloadFile ends at that step here, before it touches a
 * file.
 */
#include "installer/PosixPlatform.h"

#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace installer {
namespace {

class PosixFile : public PlatformFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }
  // A copy would close the same descriptor a second time, perhaps after the system had given its
  // number to another file.
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  bool Read(char* data, size_t size, size_t& done) override {
    ssize_t got;
    // A signal can interrupt read before any byte has arrived; the call is then repeated instead
    // of being passed on as a failed read.
    do {
      got = ::read(fd_, data, size);
    } while (got < 0 && errno == EINTR);
    // On failure `done` keeps its old value, so it may be used only after true. A count of 0
    // passes as success and marks the end of the file.
    if (got < 0) return false;
    done = static_cast<size_t>(got);
    return true;
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<RegistryKey> PosixPlatform::OpenRegistryKey(RegistryRoot, const std::string&) { return nullptr; }

std::string PosixPlatform::StringResource(int) { return {}; }

ResourceLookup PosixPlatform::LoadPayload(int, std::string_view&) { return ResourceLookup::kNotFound; }

PathAttributes PosixPlatform::QueryPath(const std::string& path) {
  PathAttributes attributes;
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) {
    // ENOTDIR means that something above the name is not a folder, so nothing can exist there.
    // Other errors, such as EACCES, leave that open and must not pass for a free name.
    attributes.kind = errno == ENOENT || errno == ENOTDIR ? PathKind::kMissing : PathKind::kUnknown;
    return attributes;
  }
  switch (status.st_mode & S_IFMT) {
    case S_IFREG: attributes.kind = PathKind::kFile; break;
    case S_IFDIR: attributes.kind = PathKind::kFolder; break;
    case S_IFLNK: attributes.kind = PathKind::kLink; break;
    // Pipes, sockets and devices land here, so they are not taken for files.
    default: attributes.kind = PathKind::kUnknown; break;
  }
  // Only the owner's bit counts: mode 0464 is read-only although the group may write, mode 0644 is
  // not.
  attributes.readOnly = (status.st_mode & S_IWUSR) == 0;
  return attributes;
}

std::unique_ptr<InstallationLock> PosixPlatform::LockInstallation(const std::string&) { return nullptr; }

// A folder that already exists also gives false, because mkdir fails with EEXIST. The process's
// umask narrows the 0777.
bool PosixPlatform::CreateFolder(const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }

std::unique_ptr<PlatformFile> PosixPlatform::OpenForReading(const std::string& path, ReadSharing) {
  // O_CLOEXEC keeps the descriptor out of programs started later, and O_NOCTTY stops a terminal
  // opened by this path from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixFile>(fd);
}

bool PosixPlatform::FindFirst(const std::string& pattern) {
  glob_t found{};
  // The count is read before globfree releases the result. A pattern without a match makes glob
  // return nonzero, which gives false.
  const bool any = ::glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  ::globfree(&found);
  return any;
}

std::unique_ptr<xmlio::NewFile> PosixPlatform::CreateNew(const std::string& path, const std::string& like, bool& taken,
                                                         std::string& reason) {
  return xmlio::SystemFileSystem().CreateNew(path, like, taken, reason);
}

bool PosixPlatform::Replace(const std::string& from, const std::string& to, std::string& reason) {
  return xmlio::SystemFileSystem().Replace(from, to, reason);
}

bool PosixPlatform::Remove(const std::string& path) {
  // Only a plain file goes, as on Windows: unlink would take a link (and its name) away too.
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return xmlio::SystemFileSystem().Remove(path);
}

void PosixPlatform::DebugOutput(const std::string&) {}

}  // namespace installer
