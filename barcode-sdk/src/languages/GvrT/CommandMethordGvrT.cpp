#include "languages/GvrT/CommandMethordGvrT.h"

CommandMethordGvrT::CommandMethordGvrT(Printer* printer) : CommandMethordLanguage(printer, LANGUAGE_GvrT) {}
