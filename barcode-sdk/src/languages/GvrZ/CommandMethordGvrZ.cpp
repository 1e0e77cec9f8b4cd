#include "languages/GvrZ/CommandMethordGvrZ.h"

CommandMethordGvrZ::CommandMethordGvrZ(Printer* printer) : CommandMethordLanguage(printer, LANGUAGE_GvrZ) {}
