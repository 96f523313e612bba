#include "installer/Win32Platform.h"

#include <algorithm>
#include <cstdint>

#include "win32/FileNames.h"
#include "win32/Win32.h"
#include "xmlio/Utf16.h"

namespace installer {
namespace {

using xmlio::Widen;

class Win32RegistryKey : public RegistryKey {
 public:
  explicit Win32RegistryKey(win32::UniqueKey key) : key_(std::move(key)) {}

  bool QueryValue(const std::string& name, size_t bufferSize, RegistryValue& value) override {
    // Two spare zero bytes after the buffer end any text, so a value that fills the buffer
    // exactly is taken whole rather than cut or overrun.
    std::vector<uint8_t> buffer(bufferSize + 2, 0);
    DWORD size = static_cast<DWORD>(bufferSize);
    DWORD type = 0;
    if (!win32::CheckCode(RegQueryValueExW(key_.get(), Widen(name).c_str(), nullptr, &type, buffer.data(), &size))) {
      return false;
    }
    value.type = type;
    value.data.assign(buffer.begin(), buffer.begin() + size);
    return true;
  }

 private:
  win32::UniqueKey key_;
};

// One call of ReadFile moves at most this many bytes (its count is a DWORD).
constexpr size_t kMaxTransfer = size_t{1} << 30;

class Win32File : public PlatformFile {
 public:
  explicit Win32File(win32::UniqueFile file) : file_(std::move(file)) {}

  bool Read(char* data, size_t size, size_t& done) override {
    DWORD read = 0;
    const win32::Status status =
        win32::CheckLastError(ReadFile(file_.get(), data, static_cast<DWORD>(std::min<size_t>(size, kMaxTransfer)), &read, nullptr));
    done = read;
    return static_cast<bool>(status);
  }

 private:
  win32::UniqueFile file_;
};

// An installer waits this long for another one working on the same installation, which takes
// seconds on a usual RIP and a few minutes on the largest descriptions on a slow disk.
constexpr DWORD kInstallationWaitMilliseconds = 10 * 60 * 1000;

class Win32InstallationLock : public InstallationLock {
 public:
  explicit Win32InstallationLock(win32::UniqueHandle mutex) : mutex_(std::move(mutex)) {}
  ~Win32InstallationLock() override {
    if (owned) ReleaseMutex(mutex_.get());
  }
  bool owned = false;

 private:
  win32::UniqueHandle mutex_;
};

// The mutex of one installation, for every user and session of the machine: named after the
// installation folder's full path in upper case, hashed (FNV-1a) to keep the name short and free
// of backslashes, which a kernel object name must not hold past its namespace.
std::wstring InstallationMutexName(const std::string& installFolder) {
  std::wstring folder = Widen(installFolder);
  std::wstring full(MAX_PATH, L'\0');
  const DWORD length = GetFullPathNameW(folder.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length != 0 && length < full.size()) folder.assign(full.data(), length);
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  std::replace(folder.begin(), folder.end(), L'/', L'\\');
  if (!folder.empty()) CharUpperBuffW(folder.data(), static_cast<DWORD>(folder.size()));
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const wchar_t unit : folder) {
    hash = (hash ^ static_cast<uint16_t>(unit)) * 0x100000001b3ull;
  }
  std::wstring name = L"Global\\DuravixInstaller-";
  for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 0xF];
  return name;
}

}  // namespace

std::unique_ptr<RegistryKey> Win32Platform::OpenRegistryKey(RegistryRoot root, const std::string& path) {
  if (root == RegistryRoot::kNone) return nullptr;
  // A 32-bit RIP records itself in the 32-bit view of the local machine root.
  const HKEY rootKey = root == RegistryRoot::kLocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
  const REGSAM access = KEY_READ | (root == RegistryRoot::kLocalMachine ? KEY_WOW64_32KEY : 0);
  win32::UniqueKey key;
  if (!win32::CheckCode(RegOpenKeyExW(rootKey, Widen(path).c_str(), 0, access, key.put()))) return nullptr;
  return std::make_unique<Win32RegistryKey>(std::move(key));
}

std::string Win32Platform::StringResource(int id) {
  // With a zero buffer size LoadStringW hands out a pointer into the resource itself.
  const wchar_t* text = nullptr;
  const int length = LoadStringW(GetModuleHandleW(nullptr), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  if (!win32::CheckLastError(length > 0 && text)) return {};
  return xmlio::Narrow(std::wstring_view(text, static_cast<size_t>(length)));
}

ResourceLookup Win32Platform::LoadPayload(int id, std::string_view& bytes) {
  const HRSRC resource = FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"BIN");
  if (!win32::CheckLastError(resource != nullptr)) return ResourceLookup::kNotFound;
  const HGLOBAL loaded = LoadResource(nullptr, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!win32::CheckLastError(data != nullptr)) return ResourceLookup::kNotLoadable;
  bytes = std::string_view(static_cast<const char*>(data), SizeofResource(nullptr, resource));
  return ResourceLookup::kFound;
}

PathAttributes Win32Platform::QueryPath(const std::string& path) {
  PathAttributes attributes;
  DWORD found = 0;
  switch (win32::LookAtName(Widen(path), found)) {
    case win32::NameKind::kMissing:
      attributes.kind = PathKind::kMissing;
      break;
    case win32::NameKind::kFile:
      attributes.kind = PathKind::kFile;
      break;
    case win32::NameKind::kFolder:
      attributes.kind = PathKind::kFolder;
      break;
    case win32::NameKind::kLink:
      attributes.kind = PathKind::kLink;
      break;
    case win32::NameKind::kDevice:
    case win32::NameKind::kOther:
      attributes.kind = PathKind::kUnknown;
      break;
  }
  attributes.readOnly = (found & FILE_ATTRIBUTE_READONLY) != 0;
  return attributes;
}

std::unique_ptr<InstallationLock> Win32Platform::LockInstallation(const std::string& installFolder) {
  const std::wstring name = InstallationMutexName(installFolder);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // Made by an installer of another user, it may only be waited for.
  if (!mutex && GetLastError() == ERROR_ACCESS_DENIED) mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
  if (!win32::CheckLastError(mutex != nullptr)) return nullptr;
  auto lock = std::make_unique<Win32InstallationLock>(win32::UniqueHandle(mutex));
  // An installer that ended without letting go (killed, or its machine lost power) left work cut
  // short, which a run recovers from: the wait is then over as well.
  const DWORD waited = WaitForSingleObject(mutex, kInstallationWaitMilliseconds);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return nullptr;
  lock->owned = true;
  return lock;
}

bool Win32Platform::CreateFolder(const std::string& path) {
  return static_cast<bool>(win32::CheckLastError(CreateDirectoryW(Widen(path).c_str(), nullptr)));
}

std::unique_ptr<PlatformFile> Win32Platform::OpenForReading(const std::string& path, ReadSharing sharing) {
  const DWORD share = sharing == ReadSharing::kReaders ? FILE_SHARE_READ : 0;
  win32::UniqueFile file(CreateFileW(Widen(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!win32::CheckLastError(file)) return nullptr;
  return std::make_unique<Win32File>(std::move(file));
}

std::unique_ptr<xmlio::NewFile> Win32Platform::CreateNew(const std::string& path, const std::string& like, bool& taken,
                                                         std::string& reason) {
  return xmlio::SystemFileSystem().CreateNew(path, like, taken, reason);
}

bool Win32Platform::FindFirst(const std::string& pattern) {
  WIN32_FIND_DATAW data;
  const win32::UniqueFind search(FindFirstFileW(Widen(pattern).c_str(), &data));
  return static_cast<bool>(win32::CheckLastError(search));
}

bool Win32Platform::Replace(const std::string& from, const std::string& to, std::string& reason) {
  return xmlio::SystemFileSystem().Replace(from, to, reason);
}

bool Win32Platform::Remove(const std::string& path) { return xmlio::SystemFileSystem().Remove(path); }

// OutputDebugStringW cannot fail: it has no result to check.
void Win32Platform::DebugOutput(const std::string& text) { OutputDebugStringW(Widen(text).c_str()); }

}  // namespace installer
