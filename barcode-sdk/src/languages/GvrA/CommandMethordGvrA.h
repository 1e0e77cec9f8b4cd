#pragma once
#include "valdric/CommandMethordLanguage.h"

// The command builder of the GvrA language.
class CommandMethordGvrA : public CommandMethordLanguage {
public:
    explicit CommandMethordGvrA(Printer* printer);
};
