// Small helpers for calling Win32: one RAII owner for every kind of handle, and two checkers that
// turn the two error conventions of the API into one status. Every Win32 call of the project goes
// through a checker, so that a failure carries its error code to whoever reports it.
#pragma once

#include <windows.h>

#include <string>
#include <utility>

namespace win32 {

// Owns one handle and closes it exactly once. Traits (HandleTraits below) give the handle type,
// its empty value and how to close it.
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

// Handles of type H, closed by CloseFn; empty is null, or INVALID_HANDLE_VALUE for the kinds whose
// creation reports failure with it.
template <class H, auto CloseFn, bool InvalidIsEmpty = false>
struct HandleTraits {
  using Handle = H;
  static Handle Empty() noexcept {
    if constexpr (InvalidIsEmpty) return INVALID_HANDLE_VALUE;
    else return nullptr;
  }
  static void Close(Handle handle) noexcept { CloseFn(handle); }
};

using UniqueKey = UniqueResource<HandleTraits<HKEY, &RegCloseKey>>;
// Kernel objects that are null when empty: processes, threads.
using UniqueHandle = UniqueResource<HandleTraits<HANDLE, &CloseHandle>>;
using UniqueFile = UniqueResource<HandleTraits<HANDLE, &CloseHandle, true>>;
using UniqueFind = UniqueResource<HandleTraits<HANDLE, &FindClose, true>>;
using UniqueModule = UniqueResource<HandleTraits<HMODULE, &FreeLibrary>>;
// Memory the system allocated for the caller (FormatMessage, CommandLineToArgvW).
using UniqueLocal = UniqueResource<HandleTraits<HLOCAL, &LocalFree>>;

// The outcome of a Win32 call: success, or the error code that explains the failure.
struct Status {
  DWORD error = ERROR_SUCCESS;
  explicit operator bool() const noexcept { return error == ERROR_SUCCESS; }
};

// For APIs that return their error code (the Reg* family).
inline Status CheckCode(LSTATUS code) noexcept { return {static_cast<DWORD>(code)}; }

// For APIs that return a success flag and leave the error in GetLastError. A few calls fail
// without setting an error (LockResource, LoadStringW); their failure must not read as success.
inline Status CheckLastError(BOOL succeeded) noexcept {
  if (succeeded) return {};
  const DWORD error = GetLastError();
  return {error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE};
}

// For APIs that hand out a handle, or the empty value and the error in GetLastError.
template <class Traits>
Status CheckLastError(const UniqueResource<Traits>& resource) noexcept {
  return CheckLastError(static_cast<bool>(resource));
}

// The system's text for an error code, without the line break it ends with; empty when it has none.
inline std::wstring ErrorMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const UniqueLocal owner(buffer);
  std::wstring text(buffer ? buffer : L"", buffer ? length : 0);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace win32
