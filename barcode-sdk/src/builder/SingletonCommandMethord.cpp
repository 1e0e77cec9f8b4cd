#include "valdric/SingletonCommandMethord.h"

#include <algorithm>
#include <vector>

#include "core/Seams.h"
#include "core/SdkLog.h"
#include "printer/LanguageTable.h"
#include "valdric/Printer.h"

namespace {

// One entry per printer that has a builder; the uses count the parts (and direct callers) that
// hold it. Process-wide and unlocked: the library is used from one thread at a time.
struct Entry {
    Printer* printer;
    CommandMethord* builder;
    unsigned int uses;
};

std::vector<Entry>& table() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

SingletonCommandMethord::SingletonCommandMethord() = default;
SingletonCommandMethord::~SingletonCommandMethord() = default;

CommandMethord* SingletonCommandMethord::findOrCreate(Printer* printer, PrinterLanguage language) {
    if (!printer) bsdk::raise(2);
    printer->getConnection();  // code 13 when it is missing or disconnected
    auto& entries = table();
    for (auto& e : entries) {
        if (e.printer == printer) {
            ++e.uses;
            return e.builder;
        }
    }
    const bsdk::LanguageRow* row = bsdk::findLanguage(language);
    if (!row) bsdk::raise(2);
    CommandMethord* builder = bsdk::seams::builderFor(printer);
    if (!builder) builder = row->makeBuilder(printer);
    entries.push_back({printer, builder, 1});
    return builder;
}

void SingletonCommandMethord::release(Printer* printer) {
    auto& entries = table();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.printer == printer; });
    if (it == entries.end()) return;
    if (--it->uses > 0) return;
    CommandMethord* builder = it->builder;
    entries.erase(it);
    delete builder;
}

void SingletonCommandMethord::releaseAll() {
    auto entries = std::move(table());
    table().clear();
    for (auto& e : entries) delete e.builder;
}

unsigned int bsdk::cachedBuilderCount() { return static_cast<unsigned int>(table().size()); }
