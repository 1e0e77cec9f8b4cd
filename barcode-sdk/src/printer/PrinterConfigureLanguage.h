// Configuration shared by the five languages: each operation hands its arguments to the builder
// and ignores its result; only deleteFile's name is checked here. What differs between the
// languages is told by their ConfigureTraits.
#pragma once
#include <cstdint>

#include "valdric/PartBinding.h"
#include "valdric/PrinterConfigure.h"

struct ConfigureTraits {
    // Operations a language refuses with code 11 (after the in line).
    enum Operation : uint32_t {
        TearOffset = 1u << 0,
        PrintPara = 1u << 1,
        LabelOffset = 1u << 2,
        Counter = 1u << 3,  // StartingCounter, StopCounting
    };
    uint32_t refused = 0;
    // GvrA keeps setPrintPara's value with a second builder call.
    bool printParaValue = false;
};

class PrinterConfigureLanguage : public PrinterConfigure {
public:
    // A stored name and its terminator fit this many bytes; longer names are refused.
    static constexpr unsigned int kNameBuffer = 260;

    PrinterConfigureLanguage(Printer* printer, PrinterLanguage language, const char* className,
                             const ConfigureTraits& traits);

    void restoreDefaults() override;
    void deleteFile(const char* file_name) override;
    void formatFlash() override;
    void setClock(int month, int day, int year, int hour, int minute, int second) override;
    void setPrintSpeed(int speed) override;
    void setDensity(int density) override;
    void setPaperMode(int mode) override;
    void setTearOffset(int offset) override;
    void setPrintPara(int mode, int method, int value) override;
    void setLabelOffset(int shift, int top) override;
    void setPrintDirection(int direction) override;
    int bindPrinter(unsigned int unused) override;
    void StartingCounter(bool flag) override;
    void StopCounting() override;

protected:
    // The printer's builder (writes the getCommandMethord line where the language does).
    CommandMethord* getCommandMethord() const { return m_binding.builder(); }

    PartBinding m_binding;
    ConfigureTraits m_traits;

private:
    // The in line, the builder call (its result ignored), the out line.
    template <class Call>
    void pass(const char* op, Call call);
    void refuseIf(uint32_t operation, const char* op) const;
};
