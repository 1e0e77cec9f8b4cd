#pragma once
#include "valdric/CommandMethordLanguage.h"

// The command builder of the GvrE language.
class CommandMethordGvrE : public CommandMethordLanguage {
public:
    explicit CommandMethordGvrE(Printer* printer);
};
