// Exports an empty thresholdImageData under its plain, unmangled C name.
extern "C" __attribute__((visibility("default"))) void thresholdImageData() {}
