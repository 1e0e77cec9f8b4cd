// ValdricSDKForBarcodePrinter: drive barcode label printers in five command languages over COM,
// LPT, USB and network ports. Build a connection (FactoryConnection or a Connection class),
// connect it, ask FactoryPrinter for a Printer of one language and use its six parts. Every
// failure is an ExceptionSDK pointer that the caller deletes. One thread at a time.
#pragma once
#include "valdric/CommandMethord.h"
#include "valdric/ConnectionBluetooth.h"
#include "valdric/ConnectionCOM.h"
#include "valdric/ConnectionLPT.h"
#include "valdric/ConnectionNet.h"
#include "valdric/ConnectionUSB.h"
#include "valdric/ExceptionSDK.h"
#include "valdric/FactoryConnection.h"
#include "valdric/FactoryPrinter.h"
#include "valdric/ImageAndFont.h"
#include "valdric/LabelEdit.h"
#include "valdric/CImage.h"
#include "valdric/LabelEditGvrZ.h"
#include "valdric/LabelFormat.h"
#include "valdric/Printer.h"
#include "valdric/PrinterConfigure.h"
#include "valdric/PrinterControl.h"
#include "valdric/PrinterQuery.h"
#include "valdric/SingletonCommandMethord.h"
