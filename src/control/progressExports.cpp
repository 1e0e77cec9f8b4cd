// Print progress exports: move the selected printer's lists into arrays the caller owns.
#include <vector>

#include "src/control/ExportFrame.h"
#include "src/control/qvPrinterSdk.h"
#include "unit/log/Log.h"

using namespace sdk;

namespace {

// One zero-filled heap block: cell 0 = count + 1, then the values.
template <class Cell, class T>
Cell* countedArray(const std::vector<T>& values) {
    auto* a = static_cast<Cell*>(std::calloc(values.size() + 1, sizeof(Cell)));
    if (!a) return nullptr;
    a[0] = static_cast<Cell>(values.size() + 1);
    for (size_t i = 0; i < values.size(); ++i) a[i + 1] = static_cast<Cell>(values[i]);
    return a;
}

char** textArray(const std::vector<std::string>& texts) {
    auto** a = static_cast<char**>(std::calloc(texts.size() + 1, sizeof(char*)));
    if (!a) return nullptr;
    for (size_t i = 0; i < texts.size(); ++i) a[i + 1] = dupText(texts[i]);
    return a;
}

}  // namespace

extern "C" {

bool onPrintPageCompleted(int** pages, int** pageNumbers, double** lengths, char*** epcCodes) {
    std::shared_ptr<cPrinter> p = PrinterSelection::current();
    if (!p || !pages || !pageNumbers) return false;
    std::vector<int> pageList, copies;
    std::vector<double> lengthList;
    std::vector<std::string> epcs;
    p->takeCompletedPages(pageList, copies, lengthList, epcs);
    if (pageList.empty() || copies.empty()) return false;
    QV_LOG_INFO << "DLL onPrintPageCompleted begin";
    *pages = countedArray<int>(pageList);
    *pageNumbers = countedArray<int>(copies);
    QV_LOG_INFO << "intPageNumber size:" << (*pageNumbers ? (*pageNumbers)[0] : 0);
    QV_LOG_INFO << "intPageNumber value:" << (*pageNumbers ? (*pageNumbers)[1] : 0);
    if (!lengthList.empty() && lengths) *lengths = countedArray<double>(lengthList);
    if (!epcs.empty() && epcCodes) *epcCodes = textArray(epcs);
    QV_LOG_INFO << "DLL onPrintPageCompleted end ";
    return true;
}

double* onPrintPageLengthCompleted(void) {
    std::shared_ptr<cPrinter> p = PrinterSelection::current();
    if (!p) return nullptr;
    std::vector<double> lengths;
    p->takePageLengths(lengths);
    return lengths.empty() ? nullptr : countedArray<double>(lengths);
}

int* onUpdateFirmwareCompleted(void) {
    std::shared_ptr<cPrinter> p = PrinterSelection::current();
    if (!p) return nullptr;
    std::vector<int> values;
    p->takeUpdateProgress(values);
    return values.empty() ? nullptr : countedArray<int>(values);
}

bool updatePrintCount(void) {
    return withPrinter(false, {-1}, false, [](cPrinter& p) { return p.updatePrintCount(); });
}

}  // extern "C"
