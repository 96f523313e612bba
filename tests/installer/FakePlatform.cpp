/*
 * Stands in for Windows under the installer's logic: registry keys, strings and resources are
 * looked up in the public maps that a test fills, while file calls run as POSIX calls on real
 * files. Paths arrive with backslashes and pass through Local before each system call; the sets of
 * locked files, failing writes and failing moves are matched against the path as the caller
 * spelled it, so a test must insert exactly that spelling. Opened files are handed out as FakeFile
 * objects that own their descriptor.
 */
#include "FakePlatform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "xmlio/Utf16.h"

namespace installer::test {
namespace fs = std::filesystem;

namespace {

// Refers to the values inside the platform's registry map instead of copying them, so the key must
// not outlive the platform or the removal of its entry; values set later are visible through it.
class FakeKey : public RegistryKey {
 public:
  explicit FakeKey(const std::map<std::string, FakePlatform::Value>& values) : values_(values) {}
  bool QueryValue(const std::string& name, size_t bufferSize, RegistryValue& value) override {
    const auto it = values_.find(name);
    // A value larger than the caller's buffer gives the same false as a missing one, and `value`
    // is left untouched in both cases.
    if (it == values_.end() || it->second.data.size() > bufferSize) return false;
    value.type = it->second.type;
    value.data = it->second.data;
    return true;
  }

 private:
  const std::map<std::string, FakePlatform::Value>& values_;
};

// A file of the real temporary folder, through its descriptor.
class FakeFile : public PlatformFile, public xmlio::NewFile {
 public:
  FakeFile(int fd, bool failWrites) : fd_(fd), failWrites_(failWrites) {}
  ~FakeFile() override {
    // Close leaves -1 behind, so a file that was closed explicitly is not closed a second time
    // here.
    if (fd_ >= 0) ::close(fd_);
  }
  bool Read(char* data, size_t size, size_t& done) override {
    const ssize_t got = ::read(fd_, data, size);
    // End of file is success with `done` 0; a read error also sets 0 but returns false.
    done = got > 0 ? static_cast<size_t>(got) : 0;
    return got >= 0;
  }
  bool Write(const char* data, size_t size, std::string&) override {
    // A full disk takes half of what is offered before the write fails.
    const size_t wanted = failWrites_ ? size / 2 : size;
    // A single write may take fewer bytes than asked, so the rest is offered again. With failing
    // writes, 10 bytes put 5 in the file and the call returns false, leaving a partial file for
    // the caller to clean up.
    for (size_t done = 0; done < wanted;) {
      const ssize_t put = ::write(fd_, data + done, wanted - done);
      if (put < 0) return false;
      done += static_cast<size_t>(put);
    }
    return wanted == size;
  }
  // Durability is not what these tests look at; syncing every file would only make them slow.
  bool Flush(std::string&) override { return true; }
  // The descriptor is given up before the result is known, so a second Close works on -1 and
  // returns false.
  bool Close(std::string&) override { return ::close(std::exchange(fd_, -1)) == 0; }

 private:
  int fd_;
  bool failWrites_;
};

}  // namespace

void FakePlatform::SetString(RegistryRoot root, const std::string& key, const std::string& name, const std::string& text) {
  SetValue(root, key, name, kRegistryString, Utf16Bytes(text));
}

void FakePlatform::SetValue(RegistryRoot root, const std::string& key, const std::string& name, uint32_t type,
                            std::vector<uint8_t> data) {
  // A subkey implies its parents, as in the registry.
  for (size_t end = key.find('\\'); end != std::string::npos; end = key.find('\\', end + 1)) {
    // Indexing the map is enough to create an empty key and leaves an existing one alone. For
    // A\B\C the loop adds A and then A\B; the full key follows below.
    registry[{root, key.substr(0, end)}];
  }
  registry[{root, key}][name] = {type, std::move(data)};
}

std::vector<uint8_t> FakePlatform::Utf16Bytes(const std::string& text) {
  std::vector<uint8_t> bytes;
  for (const wchar_t unit : xmlio::Widen(text)) {
    // Low byte first, and just the lower 16 bits of the unit, because wchar_t is wider than that
    // on Linux: U+30DE becomes DE 30.
    bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<uint8_t>((unit >> 8) & 0xFF));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

fs::path FakePlatform::Local(const std::string& path) {
  std::string local = path;
  for (char& c : local) {
    if (c == '\\') c = '/';
  }
  return fs::path(local);
}

std::unique_ptr<RegistryKey> FakePlatform::OpenRegistryKey(RegistryRoot root, const std::string& path) {
  // The lookup is exact in case as well as spelling, unlike the Windows registry.
  const auto it = registry.find({root, path});
  if (it == registry.end()) return nullptr;
  return std::make_unique<FakeKey>(it->second);
}

std::string FakePlatform::StringResource(int id) {
  const auto it = strings.find(id);
  return it == strings.end() ? std::string() : it->second;
}

ResourceLookup FakePlatform::LoadPayload(int id, std::string_view& bytes) {
  // Checked first, so an id listed here is not loadable even when `resources` holds bytes for it.
  if (unloadableResources.count(id)) return ResourceLookup::kNotLoadable;
  const auto it = resources.find(id);
  if (it == resources.end()) return ResourceLookup::kNotFound;
  // A view into the map's own string: it holds only while that entry is neither changed nor
  // removed.
  bytes = it->second;
  return ResourceLookup::kFound;
}

bool FakePlatform::WriteFails(const std::string& path) const {
  for (const std::string& failing : failingWrites) {
    // A failing name a.dsr also covers a.dsr.partial but not a.dsrx. The index is in range because
    // a path equal to the name was already accepted by the first test.
    if (path == failing || (path.rfind(failing, 0) == 0 && path[failing.size()] == '.')) return true;
  }
  return false;
}

PathAttributes FakePlatform::QueryPath(const std::string& path) {
  PathAttributes attributes;
  struct stat status;
  // lstat looks at the name itself, so a link is reported as a link even when it leads nowhere.
  if (::lstat(Local(path).c_str(), &status) != 0) {
    // Only these two errors prove that nothing is there; others, such as a denied folder, leave
    // the kind unknown.
    attributes.kind = errno == ENOENT || errno == ENOTDIR ? PathKind::kMissing : PathKind::kUnknown;
    return attributes;
  }
  attributes.kind = S_ISDIR(status.st_mode) ? PathKind::kFolder : S_ISLNK(status.st_mode) ? PathKind::kLink : PathKind::kFile;
  attributes.readOnly = (status.st_mode & S_IWUSR) == 0;
  return attributes;
}

std::unique_ptr<InstallationLock> FakePlatform::LockInstallation(const std::string& installFolder) {
  // Recorded before the busy check, so a refused request is seen by the tests too.
  lockedInstallations.push_back(installFolder);
  if (installationBusy) return nullptr;
  return std::make_unique<InstallationLock>();
}

bool FakePlatform::CreateFolder(const std::string& path) {
  std::error_code error;
  // False also when the folder already exists, and a missing parent is not created.
  return fs::create_directory(Local(path), error);
}

std::unique_ptr<PlatformFile> FakePlatform::OpenForReading(const std::string& path, ReadSharing) {
  if (Locked(path)) return nullptr;
  // Only regular files, as the Windows call that opens a file rather than a folder.
  const int fd = ::open(Local(path).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  struct stat status;
  // POSIX opens a folder for reading without complaint, so the type is checked on the descriptor
  // that was opened.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FakeFile>(fd, false);
}

bool FakePlatform::FindFirst(const std::string& pattern) {
  std::error_code error;
  // The pattern is taken as a plain path without wildcards, and links are followed, so a link to
  // nothing counts as absent.
  return fs::exists(Local(pattern), error);
}

std::unique_ptr<xmlio::NewFile> FakePlatform::CreateNew(const std::string& path, const std::string&, bool& taken,
                                                        std::string&) {
  taken = false;
  if (Locked(path)) return nullptr;
  // O_EXCL refuses a name that is in use, including a link to nothing, so no write can pass
  // through a link.
  const int fd = ::open(Local(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  return std::make_unique<FakeFile>(fd, WriteFails(path));
}

bool FakePlatform::Replace(const std::string& from, const std::string& to, std::string&) {
  // Failing moves are keyed by the destination only; moves onto other names still work.
  if (Locked(from) || Locked(to) || failingMoves.count(to)) return false;
  return ::rename(Local(from).c_str(), Local(to).c_str()) == 0;
}

bool FakePlatform::Remove(const std::string& path) {
  if (Locked(path)) return false;
  struct stat status;
  // Only a plain file goes, as on Windows: a folder or link stays.
  if (::lstat(Local(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  return ::unlink(Local(path).c_str()) == 0;
}

void SetReadOnly(const fs::path& path, bool readOnly) {
  // This changes the mode bits alone. A rename onto the file still succeeds on POSIX, so the code
  // under test has to notice the attribute itself.
  fs::permissions(path, readOnly ? fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read
                                 : fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                       fs::perms::others_read);
}

}  // namespace installer::test
