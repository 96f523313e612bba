#include "xmlio/TemporaryFiles.h"

#include <atomic>
#include <cstring>

#ifdef _WIN32
#include "win32/Win32.h"
#include "xmlio/Utf16.h"
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace xmlio {
namespace {

// A save holds one temporary file at a time; a few more slots spare room for tools that nest saves.
constexpr int kSlots = 8;
constexpr size_t kPathBytes = 4096;

enum SlotState : int { kFree = 0, kFilling = 1, kActive = 2 };

// The handler reads only these: a state, set last when the path is in place, and the path.
struct Slot {
  std::atomic<int> state{kFree};
  std::atomic<void*> handle{nullptr};
  char path[kPathBytes];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots without locks");

Slot g_slots[kSlots];

#ifdef _WIN32

BOOL WINAPI RemoveOnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: case CTRL_BREAK_EVENT: case CTRL_CLOSE_EVENT: case CTRL_LOGOFF_EVENT: case CTRL_SHUTDOWN_EVENT: break;
    default: return FALSE;
  }
  for (Slot& slot : g_slots) {
    if (slot.state.load() != kActive) continue;
    // The handler runs on a thread of its own while the save may still hold the file open: the open
    // handle is marked for deletion (the file goes when the process ends and closes it); a closed
    // file is deleted by name.
    void* handle = slot.handle.load();
    FILE_DISPOSITION_INFO dispose{TRUE};
    if (!handle || !SetFileInformationByHandle(handle, FileDispositionInfo, &dispose, sizeof dispose)) {
      DeleteFileW(Widen(slot.path).c_str());
    }
  }
  // The system's own handler then ends the process as it would have.
  return FALSE;
}

#else

extern "C" void RemoveOnSignal(int signal) {
  for (Slot& slot : g_slots) {
    if (slot.state.load() == kActive) ::unlink(slot.path);
  }
  // The handler was reset to the default on entry (SA_RESETHAND) and the signal is not blocked
  // (SA_NODEFER): raising it again ends the process as the signal ends it.
  ::raise(signal);
}

#endif

}  // namespace

TemporaryFileRegistration::TemporaryFileRegistration(const std::string& path) {
  if (path.size() >= kPathBytes) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].handle.store(nullptr);
    g_slots[i].state.store(kActive);
    slot_ = i;
    return;
  }
}

TemporaryFileRegistration& TemporaryFileRegistration::operator=(TemporaryFileRegistration&& other) noexcept {
  if (this != &other) {
    Release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

void TemporaryFileRegistration::Release() {
  if (slot_ < 0) return;
  g_slots[slot_].handle.store(nullptr);
  g_slots[slot_].state.store(kFree);
  slot_ = -1;
}

void TemporaryFileRegistration::AttachHandle(void* handle) {
  if (slot_ >= 0) g_slots[slot_].handle.store(handle);
}

void RemoveTemporaryFilesOnInterrupt() {
#ifdef _WIN32
  SetConsoleCtrlHandler(RemoveOnControl, TRUE);
#else
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = RemoveOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    ::sigaction(signal, &action, nullptr);
  }
#endif
}

}  // namespace xmlio
