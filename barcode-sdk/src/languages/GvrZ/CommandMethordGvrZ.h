#pragma once
#include "builder/CommandMethordLanguage.h"

// The command builder of the GvrZ language.
class CommandMethordGvrZ : public CommandMethordLanguage {
public:
    explicit CommandMethordGvrZ(Printer* printer);
};
