/*
 * Puts a real connection and a printer in front of a scripted peer, so that tests can check the
 * bytes the library writes. Construction has a fixed order: the endpoint is opened and the peer
 * started before the connection is made, and the builder is looked up by the finished printer. The
 * tests then read back what came in, and teardown undoes the steps from the builder down to the
 * peer.
 */
#include "GvrZRig.h"

namespace bsdktest {

GvrZRig::GvrZRig(PrinterLanguage language, Port port)
    : GvrZRig(language, std::make_shared<bpeer::GvrZProfile>(), port) {}

GvrZRig::GvrZRig(PrinterLanguage language, std::shared_ptr<bpeer::PeerProfile> profile, Port port)
    : m_port(port), m_profile(std::dynamic_pointer_cast<bpeer::GvrZProfile>(profile)) {
    // A profile of another type, or none, leaves m_profile null, so profile() may be called only
    // when a GvrZProfile was given.
    if (m_port == Port::Com) {
        // The port map of this rig only: the library finds COM7 there.
        const std::string map = (m_folder.path() / "ports").string();
        setenv("QV_PORT_MAP", map.c_str(), 1);
        m_endpoint = m_peer.openCom(7, map);
    } else {
        m_endpoint = m_peer.listenTcp(0);
    }
    if (profile) m_peer.setProfile(profile);
    m_peer.start();
    if (m_port == Port::Com) {
        tagPortInfo r = comRecord("COM7");
        m_connection = std::make_unique<ConnectionCOM>(&r.info.com);
    } else {
        tagPortInfo r = netRecord("127.0.0.1", m_peer.tcpPort(m_endpoint));
        m_connection = std::make_unique<ConnectionNet>(&r.info.net);
    }
    m_connection->connect(nullptr);
    m_connection->setReadTimeout(1000);
    m_factory = std::make_unique<FactoryPrinter>();
    m_printer = m_factory->createPrinter(m_connection.get(), language);
    m_builder = SingletonCommandMethord::findOrCreate(m_printer, language);
}

GvrZRig::~GvrZRig() {
    // The printer was created on the raw connection pointer, so the connection outlives the
    // factory here.
    SingletonCommandMethord::release(m_printer);
    m_factory.reset();
    m_connection.reset();
    m_peer.stop();
    if (m_port == Port::Com) unsetenv("QV_PORT_MAP");
}

bpeer::GvrZProfile& GvrZRig::profile() {
    m_peer.waitQuiet(5000);
    return *m_profile;
}

std::string GvrZRig::sent(size_t atLeast) {
    m_peer.waitForBytes(m_endpoint, atLeast, 5000);
    m_peer.waitQuiet(5000);
    return m_peer.bytes(m_endpoint);
}

std::string GvrZRig::sentOnce(const std::string& text) {
    m_peer.waitForText(m_endpoint, text, 5000);
    m_peer.waitQuiet(5000);
    return m_peer.bytes(m_endpoint);
}

// Does not wait: bytes still under way would count towards the next sent().
void GvrZRig::clear() {
    m_peer.clearRecords();
    if (m_profile) m_profile->clear();
}

void GvrZRig::answerOnce(const std::string& text, const std::string& reply) {
    m_peer.addRule(bpeer::Rule{text, {bpeer::Reply::text(reply)}, 1});
}

}  // namespace bsdktest
