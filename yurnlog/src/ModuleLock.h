// The lock of one log module. Lines are written in well under a microsecond, so a writer that
// finds the module busy spins briefly before it sleeps: a sleep and its wake-up cost far more
// than the wait. The lock a module's original platform gives it (a critical section with a spin
// count) behaves the same way.
#pragma once

#include <pthread.h>

class ModuleLock {
 public:
  ModuleLock();
  ~ModuleLock();
  ModuleLock(const ModuleLock&) = delete;
  ModuleLock& operator=(const ModuleLock&) = delete;

  // Blocks until the calling thread holds the lock (spinning a little first). Not recursive.
  void lock();
  void unlock();

 private:
  pthread_mutex_t mutex_;
};
