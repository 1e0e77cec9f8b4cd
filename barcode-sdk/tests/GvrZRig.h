// A GvrZ printer for the tests: the peer with the GvrZ profile, a connected network connection
// (or a serial one on a terminal of the peer), a GvrZ printer from the factory and its builder.
#pragma once
#include <memory>
#include <string>

#include "SdkRig.h"
#include "tools/barcodePrinterPeer/GvrZProfile.h"

namespace bsdktest {

class GvrZRig {
public:
    // The port the printer is reached through: 127.0.0.1, or a terminal registered as a COM port.
    enum class Port { Tcp, Com };

    explicit GvrZRig(PrinterLanguage language = LANGUAGE_GvrZ, Port port = Port::Tcp);
    // A printer of language on the peer answering with profile (none: the peer only records).
    GvrZRig(PrinterLanguage language, std::shared_ptr<bpeer::PeerProfile> profile, Port port = Port::Tcp);
    static const char* portName(Port port) { return port == Port::Com ? "COM" : "TCP"; }
    ~GvrZRig();

    bpeer::BarcodePrinterPeer& peer() { return m_peer; }
    // The peer's language profile, once the peer has taken in what the printer wrote before the
    // call: its records (commands, files) then hold all of it.
    bpeer::GvrZProfile& profile();
    // The peer's endpoint the printer is reached through.
    int endpoint() const { return m_endpoint; }
    Printer* printer() { return m_printer; }
    CommandMethord* builder() { return m_builder; }
    Connection* connection() { return m_connection.get(); }
    LabelFormat* format() { return m_printer->getLabelFormat(); }

    // Everything the printer received since the last clear, once at least n bytes (or text) came
    // and the peer has taken in all that was written before the call.
    std::string sent(size_t atLeast = 0);
    std::string sentOnce(const std::string& text);
    void clear();
    // Adds a rule: the next time text arrives, the peer answers reply.
    void answerOnce(const std::string& text, const std::string& reply);

private:
    LibraryFolder m_folder;
    Port m_port;
    bpeer::BarcodePrinterPeer m_peer;
    std::shared_ptr<bpeer::GvrZProfile> m_profile;
    int m_endpoint = -1;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<FactoryPrinter> m_factory;
    Printer* m_printer = nullptr;
    CommandMethord* m_builder = nullptr;
};

}  // namespace bsdktest
