// Looking at and removing a name in a folder without following it anywhere. A program that works
// in a folder others may write to (elevated, in a RIP folder under Program Files) must never let a
// link planted there redirect a delete or a write to a file elsewhere.
//
// Windows shows a symbolic link or junction as a reparse point once it is opened with
// FILE_FLAG_OPEN_REPARSE_POINT. Wine does not: a Unix symbolic link inside the prefix opens as the
// file it points to, with that file's attributes, file id and final path, and deleting through a
// handle opened on it deletes that file. What tells it apart on both is the final path of a handle
// on the name: a name that is what it says lies in its folder under its own name; a link resolves
// to somewhere else.
#pragma once

#include <windows.h>

#include <string>

#include "win32/Win32.h"

namespace win32 {

// What is at a name, looked at without following it.
enum class NameKind {
  kMissing,  // nothing is there (or the folder above it is missing)
  kFile,     // a plain file that lies in its folder under this name
  kFolder,   // a folder
  kLink,     // a symbolic link or junction, a Wine-side Unix link, or a link to nothing
  kDevice,   // a device or pipe
  kOther,    // a name that cannot be looked at
};

// The normalised final path of an open handle; empty when the system does not tell it.
inline std::wstring FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD length =
        GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (!CheckLastError(length != 0)) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
  return {};
}

// The full path of `path` with its last part split off: the folder and the name.
inline bool SplitFullPath(const std::wstring& path, std::wstring& folder, std::wstring& name) {
  std::wstring full(MAX_PATH, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (!CheckLastError(length != 0 && length < full.size())) return false;
  full.resize(length);
  const size_t slash = full.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash + 1 == full.size()) return false;
  folder = full.substr(0, slash + 1);
  name = full.substr(slash + 1);
  return true;
}

// True when the file open as `handle` is the entry `path` names in its folder: its final path is
// the folder's final path (the folder as the system resolves it, through any link on the way)
// followed by the name. A link at the name resolves elsewhere and fails this, and so does
// anything whose path the system will not tell.
inline bool LiesInItsFolder(HANDLE handle, const std::wstring& path) {
  std::wstring folder;
  std::wstring name;
  if (!SplitFullPath(path, folder, name)) return false;
  const UniqueFile folderHandle(CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!CheckLastError(folderHandle)) return false;
  std::wstring expected = FinalPathOf(folderHandle.get());
  const std::wstring actual = FinalPathOf(handle);
  if (expected.empty() || actual.empty()) return false;
  if (expected.back() != L'\\') expected += L'\\';
  expected += name;
  // Names compare as the file system compares them: without regard to case.
  return CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()), actual.c_str(), static_cast<int>(actual.size()),
                              TRUE) == CSTR_EQUAL;
}

// Opens the name `path` itself (a link is not followed) with `access`, whatever it is.
inline UniqueFile OpenName(const std::wstring& path, DWORD access) {
  return UniqueFile(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// What the open name `handle` (opened by OpenName on `path`) is; `attributes` gets its attributes.
inline NameKind KindOfOpenName(HANDLE handle, const std::wstring& path, DWORD& attributes) {
  attributes = 0;
  if (GetFileType(handle) != FILE_TYPE_DISK) return NameKind::kDevice;
  BY_HANDLE_FILE_INFORMATION information;
  if (!CheckLastError(GetFileInformationByHandle(handle, &information))) return NameKind::kOther;
  attributes = information.dwFileAttributes;
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameKind::kLink;
  // A folder is reported as itself; what matters about it is that it is in the way.
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return NameKind::kFolder;
  return LiesInItsFolder(handle, path) ? NameKind::kFile : NameKind::kLink;
}

// What is at `path`; `attributes` gets its attributes when it opens.
inline NameKind LookAtName(const std::wstring& path, DWORD& attributes) {
  attributes = 0;
  const UniqueFile handle = OpenName(path, 0);
  if (const Status opened = CheckLastError(handle); !opened) {
    if (opened.error == ERROR_FILE_NOT_FOUND || opened.error == ERROR_PATH_NOT_FOUND) {
      // A link to nothing does not open, yet the name is taken. Windows lists it in a search. Wine
      // finds a Unix link to nothing under the name but then drops it, and reports "no more
      // files" where a name that is not there at all gives "not found"; an exclusive create
      // there fails as well, and a move onto the name would replace the link.
      WIN32_FIND_DATAW data;
      const UniqueFind search(FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
      if (const Status found = CheckLastError(search); !found) {
        return found.error == ERROR_NO_MORE_FILES ? NameKind::kLink : NameKind::kMissing;
      }
      return NameKind::kLink;
    }
    // Not even opened to look at (access denied): the attributes still tell what it is. Nothing
    // can be deleted or opened through such a name either, so taking it at its word is safe.
    attributes = GetFileAttributesW(path.c_str());
    if (!CheckLastError(attributes != INVALID_FILE_ATTRIBUTES)) {
      attributes = 0;
      return NameKind::kOther;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return NameKind::kLink;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? NameKind::kFolder : NameKind::kFile;
  }
  return KindOfOpenName(handle.get(), path, attributes);
}

// Removes `path` when it is a plain file lying in its folder under that name; anything else there
// (a folder, a link of any kind, a device) stays. The file is deleted through the handle the check
// was made on, so nothing can be swapped in between. False when nothing was removed.
inline bool RemovePlainFile(const std::wstring& path) {
  const UniqueFile handle = OpenName(path, DELETE | FILE_READ_ATTRIBUTES);
  if (!CheckLastError(handle)) return false;
  DWORD attributes = 0;
  if (KindOfOpenName(handle.get(), path, attributes) != NameKind::kFile) return false;
  FILE_DISPOSITION_INFO disposition{TRUE};
  return static_cast<bool>(CheckLastError(SetFileInformationByHandle(handle.get(), FileDispositionInfo, &disposition, sizeof disposition)));
}

}  // namespace win32
