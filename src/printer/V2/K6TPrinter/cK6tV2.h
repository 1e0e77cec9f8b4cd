#pragma once
#include "src/printer/V2/cPrinterV2.h"

// The K6T printer (and its variant V9) when it speaks the second protocol generation.
class cK6tV2 : public cPrinterV2 {
public:
    cK6tV2();
    ~cK6tV2() override;
};
