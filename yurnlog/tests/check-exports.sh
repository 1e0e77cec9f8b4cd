#!/bin/sh
# The library exports exactly its sixteen C functions.
set -eu
expected="FileConvert LOG_CRIT LOG_DEBUG LOG_ERROR LOG_FATAL LOG_INFO LOG_LEVEL LOG_MODULE_DESTORY LOG_MODULE_INIT LOG_MODULE_INIT_Ex LOG_MODULE_INIT_New_Ex LOG_MSG_FLUSH LOG_NOTICE LOG_TRACE LOG_WARN SourceInfo"
actual=$(nm -D --defined-only "$1" | awk '{print $3}' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
if [ "$actual" = "$expected" ]; then
  echo "1 passed, 0 failed"
else
  echo "exports differ: $actual"
  echo "0 passed, 1 failed"
  exit 1
fi
