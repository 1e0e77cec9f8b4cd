#include "ModuleLock.h"

ModuleLock::ModuleLock() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  // glibc's adaptive kind: a bounded spin on a held lock before the futex wait.
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
  pthread_mutex_init(&mutex_, &attributes);
  pthread_mutexattr_destroy(&attributes);
}

ModuleLock::~ModuleLock() { pthread_mutex_destroy(&mutex_); }

void ModuleLock::lock() { pthread_mutex_lock(&mutex_); }

void ModuleLock::unlock() { pthread_mutex_unlock(&mutex_); }
