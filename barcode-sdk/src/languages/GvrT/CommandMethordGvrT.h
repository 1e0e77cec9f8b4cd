#pragma once
#include "valdric/CommandMethordLanguage.h"

// The command builder of the GvrT language.
class CommandMethordGvrT : public CommandMethordLanguage {
public:
    explicit CommandMethordGvrT(Printer* printer);
};
