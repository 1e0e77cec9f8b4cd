/*
 * Brings the spooler printers in the map in line with the queues that are online. Each model name
 * gets its own pass, which first adds missing printers and then drops those whose queue is gone.
 */
#include "src/control/SpoolerDiscovery.h"

#include <memory>

#include "src/control/PrinterMap.h"
#include "src/control/PrinterSelection.h"
#include "src/control/SpoolerHelpers.h"
#include "src/printer/wyPrinter/wyPrinter.h"

void SpoolerDiscovery::discover() {
    std::map<std::string, std::string> onlinePrinters;
    enumOnlinePrinters(onlinePrinters);
    for (const std::string& model : wyPrinter::modelNames()) syncWyPrinters(onlinePrinters, model);
}

void SpoolerDiscovery::syncWyPrinters(const std::map<std::string, std::string>& onlinePrinters,
                                      const std::string& model) {
    // An empty model would be found in every name and so claim every queue.
    if (model.empty()) return;
    // Taken anew for each model, so a queue matching two model names is added only once.
    const auto held = PrinterMap::entries();
    for (const auto& [name, device] : onlinePrinters) {
        if (name.find(model) == std::string::npos) continue;
        bool known = false;
        for (const printerInfo& e : held) known = known || e.name == name;
        if (known) continue;
        auto printer = std::make_unique<wyPrinter>();
        printer->setPrinterName(name);
        PrinterMap::add({PrinterMap::own(std::move(printer)), name, 0});
    }
    // Spooler printers of this model whose queue is no longer online.
    const std::shared_ptr<cPrinter> selected = PrinterSelection::current();
    // Loops over a copy, so removing entries does not disturb the iteration. Port 0 limits the
    // removal to spooler entries.
    for (const printerInfo& e : PrinterMap::entries()) {
        if (e.port != 0 || e.name.find(model) == std::string::npos || onlinePrinters.count(e.name)) continue;
        if (e.printer == selected) PrinterSelection::select(nullptr);
        PrinterMap::remove(e.printer.get());
    }
}
