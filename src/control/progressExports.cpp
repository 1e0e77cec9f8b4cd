// Print progress exports: move the selected printer's lists into arrays the caller owns (the
// PageCompletedArrays of a page-completed poll).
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

// The caller reads every array of one poll with the page count, the EPC array having no count
// of its own: a list the printer filled for fewer (or more) entries is brought to that count,
// missing entries 0 (texts: null).
template <class T>
std::vector<T> toCount(std::vector<T> values, size_t count) {
    values.resize(count, T{});
    return values;
}

char** textArray(const std::vector<std::string>& texts, size_t count) {
    auto** a = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
    if (!a) return nullptr;
    for (size_t i = 0; i < count && i < texts.size(); ++i) a[i + 1] = dupText(texts[i]);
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
    const size_t n = pageList.size();
    int* pageArray = countedArray<int>(pageList);
    int* copyArray = countedArray<int>(toCount(std::move(copies), n));
    if (!pageArray || !copyArray) {
        std::free(pageArray);
        std::free(copyArray);
        return false;
    }
    *pages = pageArray;
    *pageNumbers = copyArray;
    QV_LOG_INFO << "intPageNumber size:" << copyArray[0];
    QV_LOG_INFO << "intPageNumber value:" << copyArray[1];
    if (!lengthList.empty() && lengths) *lengths = countedArray<double>(toCount(std::move(lengthList), n));
    if (!epcs.empty() && epcCodes) *epcCodes = textArray(epcs, n);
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
