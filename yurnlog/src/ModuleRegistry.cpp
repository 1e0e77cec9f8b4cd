/*
 * Hands out module addresses as handles and follows one only while it is in the live set.
 */
#include "ModuleRegistry.h"

#include <mutex>

ModuleRegistry& ModuleRegistry::instance() {
  // Never destroyed: calls may come from exit handlers after static destruction began.
  static ModuleRegistry* registry = new ModuleRegistry;
  return *registry;
}

LOG_HANDLE ModuleRegistry::add(std::unique_ptr<LogModuleContext> module) {
  LOG_HANDLE handle = reinterpret_cast<LOG_HANDLE>(module.get());
  std::unique_lock<std::shared_mutex> lock(mutex_);
  // Inserted before release(): if the insertion throws, the unique_ptr still frees the module.
  live_.insert(handle);
  module.release();
  return handle;
}

LogModuleContext* ModuleRegistry::find(LOG_HANDLE handle) const {
  // The caller holds mutex_; the set is consulted before tag() reads through the pointer.
  if (handle == 0 || live_.count(handle) == 0) return nullptr;
  auto* module = reinterpret_cast<LogModuleContext*>(handle);
  return module->tag() == LogModuleContext::kTag ? module : nullptr;
}

bool ModuleRegistry::destroy(LOG_HANDLE handle) {
  LogModuleContext* module = nullptr;
  {
    std::unique_lock<std::shared_mutex> lock(mutex_);
    module = find(handle);
    if (!module) return false;
    live_.erase(handle);
  }
  // The exclusive lock waited for running calls and the erase stops new ones, so closing needs no
  // lock.
  module->close();
  delete module;
  return true;
}
