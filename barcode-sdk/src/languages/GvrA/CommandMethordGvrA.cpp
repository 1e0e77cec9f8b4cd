#include "languages/GvrA/CommandMethordGvrA.h"

CommandMethordGvrA::CommandMethordGvrA(Printer* printer) : CommandMethordLanguage(printer, LANGUAGE_GvrA) {}
