#pragma once
#include "valdric/CommandMethordLanguage.h"

// The command builder of the GvrC language.
class CommandMethordGvrC : public CommandMethordLanguage {
public:
    explicit CommandMethordGvrC(Printer* printer);
};
