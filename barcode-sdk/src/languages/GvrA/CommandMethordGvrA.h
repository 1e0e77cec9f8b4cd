#pragma once
#include "builder/CommandMethordLanguage.h"

// The command builder of the GvrA language.
class CommandMethordGvrA : public CommandMethordLanguage {
public:
    explicit CommandMethordGvrA(Printer* printer);
};
