// What the interruption cleanup must know of, shared by both backends: the
// folders and files to remove and the process groups to end, under one lock that also
// holds the cleanup off while something is being created and registered.
// A registered folder also carries the in-use marker (platform/stale_folders.h):
// should the process die where no cleanup runs, a later start removes it.
#include "platform/interrupt.h"

#include <algorithm>
#include <atomic>
#include <iterator>

#include "platform/stale_folders.h"

namespace platform {

InterruptRegistry& TheInterruptRegistry() {
  // Never destroyed: the cleanup may still use it while static destructors
  // run at exit.
  static InterruptRegistry* registry = new InterruptRegistry;
  return *registry;
}

InterruptGuard::InterruptGuard() : lock_(TheInterruptRegistry().mutex) {}
InterruptGuard::~InterruptGuard() = default;

namespace {

std::atomic<void (*)()> g_interruptCancel{nullptr};

template <typename T>
void EraseLast(std::vector<T>& list, const T& value) {
  auto it = std::find(list.rbegin(), list.rend(), value);
  if (it != list.rend()) list.erase(std::next(it).base());
}

}  // namespace

void SetInterruptCancel(void (*cancel)()) { g_interruptCancel.store(cancel); }

void (*TakeInterruptCancel())() { return g_interruptCancel.exchange(nullptr); }

void RegisterCleanupFolder(const std::u16string& folder) {
  InterruptGuard guard;
  TheInterruptRegistry().folders.push_back(folder);
  MarkFolderInUse(folder);
}

void UnregisterCleanupFolder(const std::u16string& folder) {
  InterruptGuard guard;
  EraseLast(TheInterruptRegistry().folders, folder);
  UnmarkFolderInUse(folder);
}

void RegisterCleanupFile(const std::u16string& file) {
  InterruptGuard guard;
  TheInterruptRegistry().files.push_back(file);
}

void UnregisterCleanupFile(const std::u16string& file) {
  InterruptGuard guard;
  EraseLast(TheInterruptRegistry().files, file);
}

void RegisterChildGroup(std::int64_t group) {
  InterruptGuard guard;
  TheInterruptRegistry().groups.push_back(group);
}

void UnregisterChildGroup(std::int64_t group) {
  InterruptGuard guard;
  EraseLast(TheInterruptRegistry().groups, group);
}

}  // namespace platform
