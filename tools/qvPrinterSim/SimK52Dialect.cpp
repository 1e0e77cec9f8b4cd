#include "tools/qvPrinterSim/SimK52Dialect.h"

#include "tools/qvPrinterSim/SimConsumables.h"

namespace qvsim {
namespace {

bool anyByte(uint8_t) { return true; }
bool k52LabelType(uint8_t v) { return v == 1 || v == 2 || v == 5; }
bool oneOrTwo(uint8_t v) { return v == 1 || v == 2; }
bool upToFive(uint8_t v) { return v <= 5; }

}  // namespace

SimDialect::Answer SimK52Dialect::handle(SimFirmware& fw, const SimFrame& f) {
    switch (f.command) {
    case 0x21:
        return setting(fw, f, 0x22, &SimProfile::density, anyByte);
    case 0x23:
        return setting(fw, f, 0x33, &SimProfile::labelType, k52LabelType);
    case 0x2C:
        return setting(fw, f, 0x3C, &SimProfile::printMode, oneOrTwo);
    case 0x2D:
        return setting(fw, f, 0x3D, &SimProfile::material, anyByte);
    case 0x8E:
        return setting(fw, f, 0x8F, &SimProfile::paper, upToFive);
    case 0xDC:
        if (f.data.size() == 1 && (f.data[0] == 1 || f.data[0] == 2))
            return Answer::with(statusAnswer(fw.profile(), kK52Status));
        return Answer::pass();
    case 0x22:  // no speed setting
        return Answer::with(SimFirmware::noSupport(f.command));
    default:
        return SimK40Dialect::handle(fw, f);
    }
}

}  // namespace qvsim
