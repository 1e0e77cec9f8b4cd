// The modules that are open. A handle is used only while its module is registered, so a stale or
// made-up handle is refused without being followed, and a module is not freed while a call uses it.
#pragma once

#include <memory>
#include <shared_mutex>
#include <unordered_set>

#include "LogModuleContext.h"
#include "Yurnlog.h"

class ModuleRegistry {
 public:
  static ModuleRegistry& instance();

  LOG_HANDLE add(std::unique_ptr<LogModuleContext> module);

  // Runs use(module) while the module cannot be destroyed; `invalid` for an unknown handle.
  template <typename Use>
  auto with(LOG_HANDLE handle, decltype(std::declval<Use>()(std::declval<LogModuleContext&>())) invalid, Use use) {
    std::shared_lock<std::shared_mutex> lock(mutex_);
    LogModuleContext* module = find(handle);
    return module ? use(*module) : invalid;
  }

  // Unregisters, closes and frees the module of handle; false for an unknown handle.
  bool destroy(LOG_HANDLE handle);

 private:
  LogModuleContext* find(LOG_HANDLE handle) const;

  std::shared_mutex mutex_;
  std::unordered_set<LOG_HANDLE> live_;
};
