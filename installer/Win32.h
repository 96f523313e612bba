// Small helpers for calling Win32: one RAII owner for every kind of handle, and two checkers that
// turn the two error conventions of the API into one status.
#pragma once

#include <windows.h>

#include <utility>

namespace installer::win32 {

// Owns one handle and closes it exactly once. Traits give the handle type, its empty value and how
// to close it.
template <class Traits>
class UniqueResource {
 public:
  using Handle = typename Traits::Handle;

  UniqueResource() noexcept : handle_(Traits::Empty()) {}
  explicit UniqueResource(Handle handle) noexcept : handle_(handle) {}
  ~UniqueResource() { reset(); }
  UniqueResource(UniqueResource&& other) noexcept : handle_(other.release()) {}
  UniqueResource& operator=(UniqueResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueResource(const UniqueResource&) = delete;
  UniqueResource& operator=(const UniqueResource&) = delete;

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != Traits::Empty(); }

  // Closes the held handle and returns the slot for an API that hands out a new one.
  Handle* put() noexcept {
    reset();
    return &handle_;
  }

  // Gives up ownership without closing.
  Handle release() noexcept { return std::exchange(handle_, Traits::Empty()); }

  // Closes the held handle, if any, and takes `handle`.
  void reset(Handle handle = Traits::Empty()) noexcept {
    if (handle_ != Traits::Empty()) Traits::Close(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_;
};

struct KeyTraits {
  using Handle = HKEY;
  static Handle Empty() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { RegCloseKey(handle); }
};

struct FileTraits {
  using Handle = HANDLE;
  static Handle Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) noexcept { CloseHandle(handle); }
};

struct FindTraits {
  using Handle = HANDLE;
  static Handle Empty() noexcept { return INVALID_HANDLE_VALUE; }
  static void Close(Handle handle) noexcept { FindClose(handle); }
};

struct ModuleTraits {
  using Handle = HMODULE;
  static Handle Empty() noexcept { return nullptr; }
  static void Close(Handle handle) noexcept { FreeLibrary(handle); }
};

using UniqueKey = UniqueResource<KeyTraits>;
using UniqueFile = UniqueResource<FileTraits>;
using UniqueFind = UniqueResource<FindTraits>;
using UniqueModule = UniqueResource<ModuleTraits>;

// The outcome of a Win32 call: success, or the error code that explains the failure.
struct Status {
  DWORD error = ERROR_SUCCESS;
  explicit operator bool() const noexcept { return error == ERROR_SUCCESS; }
};

// For APIs that return their error code (the Reg* family).
inline Status CheckCode(LSTATUS code) noexcept { return {static_cast<DWORD>(code)}; }

// For APIs that return a success flag and leave the error in GetLastError.
inline Status CheckLastError(BOOL succeeded) noexcept { return {succeeded ? ERROR_SUCCESS : GetLastError()}; }

}  // namespace installer::win32
