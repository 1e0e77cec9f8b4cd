#pragma once
// The earlier name of QRSymbol.h, included by the image-library stand-in; goes with the alias there.
#include "QRSymbol.h"
