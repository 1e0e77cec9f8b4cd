#pragma once
#include "builder/CommandMethordLanguage.h"

// The command builder of the GvrC language.
class CommandMethordGvrC : public CommandMethordLanguage {
public:
    explicit CommandMethordGvrC(Printer* printer);
};
