#pragma once
#include <functional>
#include <string>
#include <vector>

#include "server/DispatchRow.h"
#include "server/PrinterLine.h"

class cQvPrinterService;

// Dispatches one complete request text: bridges first, strict JSON parse, the refusal while no
// printer is selected, then the first matching table row whose condition holds. The reply, if
// any, goes to the connection that sent the request; a job start makes that connection the
// job's, an update start the update's. A request that uses the printer or the job takes its turn
// in the printer's line (PrinterLine) and is judged against the job's owner when its turn comes
// (JobOwnership); the rest are answered at once, whatever runs. Runs on a request thread; several
// may run at once. Bad input never escapes as an exception.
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
    // any, to that connection. Returns the length of the reply sent (0: none). place: the
    // request's place in the printer's line, taken as it arrived (none: taken at dispatch); a
    // request that needs nothing of the printer gives it back.
    size_t callPrintApi(std::string request, void* connection, PrinterLine::Turn place = {});
    // The reply text for a request (empty: no reply), without sending it.
    std::string dispatch(std::string& request, void* connection = nullptr, PrinterLine::Turn place = {});

private:
    std::string runTable(std::string& request, const std::string& apiName, void* connection, PrinterLine::Turn& place);
    // Rows that use the printer or the job: they take their turn in the printer's line.
    static bool usesPrinter(const DispatchRow& row);
    // What the row's place in the line is to the places behind it.
    static PrinterLine::Kind lineKind(const DispatchRow& row);
    // Whether a control would send the printer a command now, as its handler decides (a stop
    // always; an end of a job not done, a resume of pages held, a pause of a page at work).
    bool commandsPrinter(const DispatchRow& row) const;
    // Runs the row if its condition holds; false when it was passed over. runInLine for the
    // rows that use the printer: the gate, judged in the order of arrival, then its turn (or,
    // for pages and controls, its run beside the turns), judged when it has come (client gone,
    // owner, idle job), then runTurn.
    bool runRow(const DispatchRow& row, ApiRequest& request, std::string& reply);
    bool runInLine(const DispatchRow& row, ApiRequest& request, std::string& reply, PrinterLine::Turn& place);
    bool runTurn(const DispatchRow& row, ApiRequest& request, std::string& reply, PrinterLine::Turn& turn);
    std::string callHandler(const DispatchRow& row, ApiRequest& request);
    // Tells the owner of a job what another client's stop, pause or resume did to it (call.act:
    // what the request's handler did to the job it was judged against).
    void tellOwner(void* owner, const DispatchRow& row, const ApiRequest& call);
    // Resets the idle job that another client's request has ended, and tells its owner.
    void endIdleJob(void* owner, const DispatchRow& row);

    cQvPrinterService& m_service;
    std::vector<DispatchRow> m_rows;
    std::vector<Bridge> m_bridges;
};
