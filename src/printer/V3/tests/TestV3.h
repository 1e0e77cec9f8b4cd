#pragma once
#include "src/printer/cPrinterV3.h"

// Reaches the members the pipeline keeps.
class TestV3 : public cPrinterV3 {
public:
    const HardwareInfo& hardware() const { return m_hardwareInfo; }
    int jobState() const { return m_jobState.load(); }
};
