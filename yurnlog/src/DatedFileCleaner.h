// Deletes the dated files of one module ("<base>_<yyyymmdd>_<nnn><ext>") that have reached an age.
#pragma once

#include <string>
#include <vector>

#include "Clock.h"

class DatedFileCleaner {
 public:
  // Of the listed names in folder, deletes the dated files of base and extension whose date lies
  // timeSpan or more days back. Stops at the first file that cannot be deleted, or when the clock
  // cannot be read.
  static void cleanDatedLogFiles(const std::vector<std::string>& names, const std::string& folder,
                                 const std::string& base, const std::string& extension, int timeSpan, Clock& clock);

  // The date of a name of this module, as yyyymmdd, or -1 when the name is not one of its files.
  static int dateOf(const std::string& fileName, const std::string& base, const std::string& extension);
};
