// Exports one C function under its plain name, returning a fixed 42.
extern "C" __attribute__((visibility("default"))) int qvTestAnswer() { return 42; }
