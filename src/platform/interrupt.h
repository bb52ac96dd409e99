// The interruption seam: what a batch must not leave behind when the user
// ends the program in the middle of it (Ctrl-C, SIGTERM, a closed terminal or
// console). Whoever creates a folder the batch removes at its end, or starts
// a child process that must not outlive the program, registers it here; the
// command-line front end installs the handler once, at start-up. Without the
// handler installed a registered folder still carries its in-use marker, so
// that a later start removes it should the process die, but nothing acts on
// an interruption (the window refuses to close during a batch instead).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// Installs the handler. Linux: SIGINT, SIGTERM and SIGHUP are blocked in the
// calling thread (call it before any other thread starts, so that every
// thread inherits the mask) and one thread of its own waits for them. On one,
// it ends every registered process group, removes every registered folder and
// exits with 128 + the signal number: 130, 143 or 129. Windows: a console
// control handler does the same for Ctrl-C / Ctrl-Break (exit 130) and for
// the console's closing, logoff or shutdown (exit 129). Idempotent.
void InstallInterruptCleanup();

// Holds the cleanup off while held: a folder or child being created and its
// registration then happen as one step, so the cleanup sees either neither or
// both. Reentrant; the register calls below take it themselves.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

// A gentler answer to the first Ctrl-C (SIGINT) while one is set: `cancel`
// is called, on the cleanup's thread, instead of the cleanup, so that a batch
// stops the way its cancel button stops it and reports; a second Ctrl-C,
// SIGTERM and SIGHUP still clean up and exit. Null takes it away. (Windows:
// the command line's own console handler answers Ctrl-C while a batch runs.)
void SetInterruptCancel(void (*cancel)());
// The cancel set, taken away (null when none): each is used once.
void (*TakeInterruptCancel())();

// A folder the cleanup removes whole (links inside are removed, not followed).
// Registering also writes the folder's in-use marker and unregistering
// removes it (platform/stale_folders.h): unregister before removing a folder
// that must be empty to go.
void RegisterCleanupFolder(const std::u16string& folder);
void UnregisterCleanupFolder(const std::u16string& folder);

// A file the cleanup removes that no registered folder holds: a socket a
// child made, or a file being written under a name of its own beside a
// user's file.
void RegisterCleanupFile(const std::u16string& file);
void UnregisterCleanupFile(const std::u16string& file);

// A child's process group (its id is the leader's pid), ended with SIGKILL
// by the cleanup. Only the Linux cleanup ends them.
void RegisterChildGroup(std::int64_t group);
void UnregisterChildGroup(std::int64_t group);

// The registrations, for the backends' cleanup (which takes `mutex` and never
// gives it back before the exit). In registration order.
struct InterruptRegistry {
  std::recursive_mutex mutex;
  std::vector<std::u16string> folders;
  std::vector<std::u16string> files;
  std::vector<std::int64_t> groups;
};
InterruptRegistry& TheInterruptRegistry();

}  // namespace platform
