/*
 * XORs a file block by block into another, so that converting the result again restores the
 * original.
 */
#include "Scrambler.h"

#include <cstdio>

#include "FileSystem.h"

int Scrambler::convertFile(const char* source, const char* target) {
  if (!source || !target) return 1;
  // Opening the target would empty the source before it is read.
  if (FileSystem::sameFile(source, target)) return 1;
  std::FILE* in = std::fopen(source, "rb");
  if (!in) return 5;
  std::FILE* out = std::fopen(target, "wb");
  if (!out) {
    std::fclose(in);
    return 5;
  }
  char block[65536];
  bool failed = false;
  while (std::size_t n = std::fread(block, 1, sizeof block, in)) {
    apply(block, n);
    if (std::fwrite(block, 1, n, out) != n) {
      failed = true;
      break;
    }
  }
  // Asked before fclose, since fread returns 0 for an error as well as at the end.
  failed = failed || std::ferror(in);
  std::fclose(in);
  // fclose comes first so that it runs after a failure too; it may report buffered bytes that
  // could not be written.
  failed = (std::fclose(out) != 0) || failed;
  return failed ? 7 : 0;
}
