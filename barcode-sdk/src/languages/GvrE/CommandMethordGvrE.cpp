#include "languages/GvrE/CommandMethordGvrE.h"

CommandMethordGvrE::CommandMethordGvrE(Printer* printer) : CommandMethordLanguage(printer, LANGUAGE_GvrE) {}
