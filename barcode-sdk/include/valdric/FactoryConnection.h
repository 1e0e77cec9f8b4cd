// Builds a connection from a port record, or without one from "Config.ini" in the library's
// folder. The factory owns the connection of its last call and deletes it in its destructor.
#pragma once
#include "valdric/Connection.h"

class VALDRIC_API FactoryConnection {
public:
    FactoryConnection();
    virtual ~FactoryConnection();
    FactoryConnection(const FactoryConnection&) = delete;
    FactoryConnection& operator=(const FactoryConnection&) = delete;

    // record null: "Config.ini". Codes 15 (wrong size field), 11 (port type outside 1 to 5),
    // 2 (a text longer than its field), 4 (port library missing). The connection is not connected.
    // A connection kept from an earlier call is replaced without being deleted (the caller may).
    Connection* createConnection(tagPortInfo* record);

private:
    Connection* m_connection = nullptr;
};
