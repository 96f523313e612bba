#include "xmlio/FileOutput.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include "xmlio/Utf16.h"
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace xmlio {

namespace {

// How many taken names the sink steps over before it gives up.
constexpr int kNameAttempts = 100;

// A failure of saving `target`, in the words the user sees.
std::runtime_error SaveFailure(const std::string& target, const std::string& reason) {
  return std::runtime_error("cannot save " + target + ": " + reason);
}

// Sixteen hexadecimal digits that another process cannot predict: the system's random source,
// mixed with the clock and a counter so that two names never repeat even without it.
std::string RandomUniquePart() {
  static std::atomic<uint64_t> counter{0};
  uint64_t value = (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
  value ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    value ^= (static_cast<uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No random source: the counter and the clock still give distinct names, and exclusive
    // creation keeps a guessed name harmless.
  }
  static const char kHex[] = "0123456789abcdef";
  std::string text(16, '0');
  for (char& digit : text) {
    digit = kHex[value & 0x0F];
    value >>= 4;
  }
  return text;
}

// Where the temporary file for `target` goes: beside it, named after it. A very long file name
// gives way to a short one, so that the added part never pushes the name over the system's limit.
std::string TemporaryName(const std::string& target, const std::string& uniquePart) {
#ifdef _WIN32
  const size_t slash = target.find_last_of("/\\:");
#else
  const size_t slash = target.find_last_of('/');
#endif
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = target.substr(0, nameStart);
  std::string name = target.substr(nameStart);
  if (name.size() > 128) name = "dsr";
  return folder + "." + name + ".saving-" + uniquePart;
}

}  // namespace

#ifdef _WIN32

namespace {

// The system's text for a Win32 error code, with its number.
std::string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (length > 0 && buffer) {
    text = Narrow(std::wstring_view(buffer, length));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) text.pop_back();
  }
  if (buffer) LocalFree(buffer);
  return (text.empty() ? "error" : text) + " (error " + std::to_string(code) + ")";
}

// Refuses a target that exists and is not a regular file; nothing there is fine.
void CheckTarget(const std::string& target) {
  const std::wstring path = Widen(target);
  // Opened for no access at all, only to ask what it is: the link itself, not what it points to.
  HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  DWORD attributes = INVALID_FILE_ATTRIBUTES;
  if (handle != INVALID_HANDLE_VALUE) {
    const DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION information;
    if (GetFileInformationByHandle(handle, &information)) attributes = information.dwFileAttributes;
    CloseHandle(handle);
    if (type != FILE_TYPE_DISK) throw SaveFailure(target, "it is a device, not a regular file");
  } else {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return;
    attributes = GetFileAttributesW(path.c_str());
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    throw SaveFailure(target, "it is a symbolic link or junction; give the path of the file it points to");
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) throw SaveFailure(target, "it is a folder");
}

}  // namespace

ReplacingFileSink::ReplacingFileSink(std::string target, NameSource uniquePart)
    : target_(std::move(target)), handle_(INVALID_HANDLE_VALUE) {
  CheckTarget(target_);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string candidate = TemporaryName(target_, uniquePart ? uniquePart() : RandomUniquePart());
    handle_ = CreateFileW(Widen(candidate).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ != INVALID_HANDLE_VALUE) {
      temporary_ = candidate;
      return;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
      throw SaveFailure(target_, "cannot create a temporary file beside it: " + ErrorText(error));
    }
  }
  throw SaveFailure(target_, "cannot create a temporary file beside it: every name tried is taken");
}

void ReplacingFileSink::Write(const char* data, size_t size) {
  while (size > 0) {
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD written = 0;
    // A full disk can end a write early with success and a short count.
    if (!WriteFile(handle_, data, chunk, &written, nullptr)) throw SaveFailure(target_, "cannot write: " + ErrorText(GetLastError()));
    if (written != chunk) throw SaveFailure(target_, "cannot write: " + ErrorText(ERROR_DISK_FULL));
    data += chunk;
    size -= chunk;
  }
}

void ReplacingFileSink::Commit() {
  if (!FlushFileBuffers(handle_)) throw SaveFailure(target_, "cannot write: " + ErrorText(GetLastError()));
  Close();
  // Whatever took the target's place while the document was written is not replaced either.
  CheckTarget(target_);
  if (!MoveFileExW(Widen(temporary_).c_str(), Widen(target_).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw SaveFailure(target_, "cannot replace it: " + ErrorText(GetLastError()));
  }
  temporary_.clear();
}

void ReplacingFileSink::Close() noexcept {
  if (handle_ != INVALID_HANDLE_VALUE) {
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }
}

void ReplacingFileSink::RemoveTemporary() noexcept {
  if (!temporary_.empty()) {
    DeleteFileW(Widen(temporary_).c_str());
    temporary_.clear();
  }
}

#else

namespace {

std::string ErrorText(int code) { return std::strerror(code); }

// Refuses a target that exists and is not a regular file. Fills `existing` and returns true when
// there is a regular file; false when there is nothing.
bool CheckTarget(const std::string& target, struct stat& existing) {
  if (::lstat(target.c_str(), &existing) != 0) {
    if (errno == ENOENT) return false;
    throw SaveFailure(target, ErrorText(errno));
  }
  const mode_t type = existing.st_mode & S_IFMT;
  if (type == S_IFREG) return true;
  if (type == S_IFLNK) throw SaveFailure(target, "it is a symbolic link; give the path of the file it points to");
  if (type == S_IFDIR) throw SaveFailure(target, "it is a folder");
  if (type == S_IFCHR || type == S_IFBLK) throw SaveFailure(target, "it is a device, not a regular file");
  if (type == S_IFIFO) throw SaveFailure(target, "it is a pipe, not a regular file");
  if (type == S_IFSOCK) throw SaveFailure(target, "it is a socket, not a regular file");
  throw SaveFailure(target, "it is not a regular file");
}

// The folder part of a path, "." when it has none.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

ReplacingFileSink::ReplacingFileSink(std::string target, NameSource uniquePart) : target_(std::move(target)), fd_(-1) {
  struct stat existing;
  const bool replacing = CheckTarget(target_, existing);
  for (int attempt = 0; attempt < kNameAttempts && fd_ < 0; ++attempt) {
    const std::string candidate = TemporaryName(target_, uniquePart ? uniquePart() : RandomUniquePart());
    // O_EXCL with O_CREAT fails on anything already there, a dangling link included; O_NOFOLLOW says
    // the same for links once more.
    fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = candidate;
    } else if (errno != EEXIST && errno != ELOOP) {
      throw SaveFailure(target_, "cannot create a temporary file beside it: " + ErrorText(errno));
    }
  }
  if (fd_ < 0) throw SaveFailure(target_, "cannot create a temporary file beside it: every name tried is taken");
  if (replacing) {
    // The replacement keeps the old file's owner where the process may give it (as root), and its
    // permission bits; set-id bits are not carried over to a file written by someone else.
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
      (void)!::fchown(fd_, existing.st_uid, existing.st_gid);
    }
    (void)!::fchmod(fd_, existing.st_mode & 0777);
  }
}

void ReplacingFileSink::Write(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw SaveFailure(target_, "cannot write: " + ErrorText(errno));
    }
    if (written == 0) throw SaveFailure(target_, "cannot write: " + ErrorText(ENOSPC));
    data += written;
    size -= static_cast<size_t>(written);
  }
}

void ReplacingFileSink::Commit() {
  if (::fsync(fd_) != 0) throw SaveFailure(target_, "cannot write: " + ErrorText(errno));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) throw SaveFailure(target_, "cannot write: " + ErrorText(errno));
  // Whatever took the target's place while the document was written is not replaced either.
  struct stat existing;
  CheckTarget(target_, existing);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) throw SaveFailure(target_, "cannot replace it: " + ErrorText(errno));
  temporary_.clear();
  // The new name itself reaches the disk with the folder; a failure here loses nothing written.
  const int folder = ::open(FolderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

void ReplacingFileSink::Close() noexcept {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

void ReplacingFileSink::RemoveTemporary() noexcept {
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

#endif

ReplacingFileSink::~ReplacingFileSink() {
  Close();
  RemoveTemporary();
}

}  // namespace xmlio
