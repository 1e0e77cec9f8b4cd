#pragma once
#include <functional>
#include <string>
#include <vector>

#include "server/DispatchRow.h"

class cQvPrinterService;

// Dispatches one complete request text: bridges first, strict JSON parse, the refusal while no
// printer is selected, then the first matching table row whose condition holds. The reply, if
// any, goes to the connection that sent the request; a job start makes that connection the
// job's, an update start the update's. A request on the job is checked against its owner and
// run as one step (JobOwnership); the clean-up after a departed job owner comes before any
// request. Runs on a request thread; several may run at once. Bad input never escapes as an
// exception.
class RequestDispatcher {
public:
    // A bridge returns a reply text when it claims the request, an empty text otherwise. It reads
    // the dispatcher's own text (a message may be tens of megabytes: not copied per bridge).
    using Bridge = std::function<std::string(const std::string& request)>;

    // The service's RFID box bridge is the first bridge.
    RequestDispatcher(cQvPrinterService& service, std::vector<DispatchRow> rows);
    // Adds a bridge after those already there; bridges are offered each request in that order.
    void addBridge(Bridge bridge) { m_bridges.push_back(std::move(bridge)); }

    // Dispatches a request of the connection (the transport's token) and sends the reply, if
    // any, to that connection. Returns the length of the reply sent (0: none).
    size_t callPrintApi(std::string request, void* connection);
    // The reply text for a request (empty: no reply), without sending it.
    std::string dispatch(std::string& request, void* connection = nullptr);

private:
    std::string runTable(std::string& request, const std::string& apiName, void* connection);
    // Runs the row if its condition holds; false when it was passed over.
    bool runRow(const DispatchRow& row, ApiRequest& request, std::string& reply);
    std::string callHandler(const DispatchRow& row, ApiRequest& request);
    // Tells the owner of a job what another client's stop, pause or resume did to it.
    void tellOwner(void* owner, const DispatchRow& row, int stateBefore);
    // Resets the idle job that another client's request has ended, and tells its owner.
    void endIdleJob(void* owner, const DispatchRow& row);

    cQvPrinterService& m_service;
    std::vector<DispatchRow> m_rows;
    std::vector<Bridge> m_bridges;
};
