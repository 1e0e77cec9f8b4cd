#include "languages/GvrC/CommandMethordGvrC.h"

CommandMethordGvrC::CommandMethordGvrC(Printer* printer) : CommandMethordLanguage(printer, LANGUAGE_GvrC) {}
