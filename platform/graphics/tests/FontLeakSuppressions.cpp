// For programs that are not run by CTest (the fuzz targets): LeakSanitizer's default
// suppressions, the same as cmake/lsan.supp. fontconfig and pango keep their configuration and
// font caches for the life of the process and never free them.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n"
           "leak:libpangoft2-1.0.so\n"
           "leak:libpango-1.0.so\n"
           "leak:libharfbuzz.so\n";
}
