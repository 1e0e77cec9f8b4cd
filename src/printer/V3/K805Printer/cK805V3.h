#pragma once
#include "src/printer/cPrinterV3.h"

// The K805 of the third generation: a cPrinterV3 in every operation.
class cK805V3 : public cPrinterV3 {};
