// The RFID operations of GvrZ label editing: commands that go into the open label format and
// the two reads of the printer's answer.
#include <cstring>
#include <string>

#include "core/SdkLog.h"
#include "valdric/Connection.h"
#include "valdric/LabelEditGvrZ.h"
#include "valdric/Printer.h"

// Runs one builder call between the log lines. The builder's int answer is not looked at, so just
// an exception makes the operation fail; it is logged and passed on unchanged.
template <class Call>
void LabelEditGvrZ::rfidCommand(const char* op, bool quiet, Call call) {
    // A quiet operation leaves out the in line, but its out and error lines are still written.
    if (!quiet) m_binding.in(op);
    try {
        call(getCommandMethord());
    } catch (ExceptionSDK*) {
        m_binding.error(op, (std::string(op) + " failed.").c_str());
        throw;
    }
    m_binding.out(op);
}

// Sends a request through the builder and gathers the printer's reply. On entry *length is the
// room in receive_buf; on success it becomes the number of bytes copied.
template <class Call>
void LabelEditGvrZ::rfidRead(const char* op, char* receive_buf, unsigned int* length, Call call) {
    m_binding.in(op);
    // Both pointers are checked before the request is sent, so a bad call leaves no unread reply
    // on the connection.
    if (!receive_buf) m_binding.fail(op, "receive_buf is NULL.", 9);
    if (!length) m_binding.fail(op, "length is NULL.", 2);
    unsigned char reply[kRfidReply] = {};
    unsigned int received = 0;
    try {
        CommandMethord* builder = getCommandMethord();
        call(builder);
        std::memset(reply, 0, sizeof reply);
        // The reply goes into a local buffer first, because its size against the caller's room is
        // known after the gathering ends.
        builder->getPrinter()->getConnection()->readGather(reply, Connection::kGatherLimit, &received);
        // The answer is what comes until the printer falls silent, with no closing bytes of its
        // own: the count reports just ahead of it and those that end the reply are not its.
        received = builder->setAsideAroundAnswer(reply, received, nullptr);
        // With room for 64 and an answer of 100, *length becomes 100, receive_buf stays untouched
        // and code 18 is raised, so the caller learns the size it needs. An empty answer takes the
        // same way with *length 0.
        if (received == 0 || received > *length) {
            *length = received;
            // Raised inside the try, so that this case gets the failure line too.
            bsdk::raise(18);
        }
    } catch (ExceptionSDK*) {
        m_binding.error(op, (std::string(op) + " failed.").c_str());
        throw;
    }
    // Reached just when the answer fits. No closing zero is added: the caller must go by *length.
    std::memcpy(receive_buf, reply, received);
    *length = received;
    m_binding.out(op);
}

void LabelEditGvrZ::rfidLogData(char* receive_buf, unsigned int* length) {
    rfidRead("rfidLogData", receive_buf, length, [](CommandMethord* b) { b->cmdRfidLogData(); });
}

void LabelEditGvrZ::rfidReadFormat(int operation, int start, int count, int format, char* receive_buf,
                                   unsigned int* length) {
    // The builder call itself waits five seconds before it asks for the log, so this operation
    // takes at least that long.
    rfidRead("rfidReadFormat", receive_buf, length,
             [&](CommandMethord* b) { b->cmdRfidReadFormat(operation, start, count, format); });
}

void LabelEditGvrZ::rfidCalibrateTransponderPosition(const char* start, const char* end, const char* step,
                                                     const char* power, int antenna) {
    rfidCommand("rfidCalibrateTransponderPosition", false, [&](CommandMethord* b) {
        // The antenna number ends up as a single character: the builder sends its low byte, so 65
        // goes out as A.
        b->cmdRfidCalibrateTransponderPosition(start, end, step, power, antenna);
    });
}

void LabelEditGvrZ::rfidWriteFormat(int operation, int start, int count, int format, const char* data, int reserved) {
    rfidCommand("rfidWriteFormat", false,
                [&](CommandMethord* b) { b->cmdRfidWriteFormat(operation, start, count, format, data, reserved); });
}

void LabelEditGvrZ::rfidRetriesNum(int retries) {
    rfidCommand("rfidRetriesNum", false, [&](CommandMethord* b) { b->cmdRfidRetriesNum(retries); });
}

void LabelEditGvrZ::rfidReadAndWritePowerLevel(int read_power, int write_power) {
    rfidCommand("rfidReadAndWritePowerLevel", false,
                [&](CommandMethord* b) { b->cmdRfidReadAndWritePowerLevel(read_power, write_power); });
}

void LabelEditGvrZ::rfidVerifyEncoding(int action) {
    rfidCommand("rfidVerifyEncoding", false, [&](CommandMethord* b) { b->cmdRfidVerifyEncoding(action); });
}

void LabelEditGvrZ::rfidLockOrUnlockTagMemory(int kill, int access, int epc, int user) {
    // The four ints are sent as characters, so callers pass letter codes and not small numbers.
    rfidCommand("rfidLockOrUnlockTagMemory", true,
                [&](CommandMethord* b) { b->cmdRfidLockOrUnlockTagMemory(kill, access, epc, user); });
}

void LabelEditGvrZ::rfidLockMemorySectionPermanently(int start_block, int block_count) {
    // Here the two values are sent as decimal numbers, unlike those of rfidLockOrUnlockTagMemory.
    rfidCommand("rfidLockMemorySectionPermanently", true,
                [&](CommandMethord* b) { b->cmdRfidLockMemorySectionPermanently(start_block, block_count); });
}

void LabelEditGvrZ::rfidSetUpParameters(int tag_type, const char* position, int void_length, int retries, int error,
                                        int signal, int antenna) {
    // The builder reports 2 after sending its text; the operation still ends normally.
    rfidCommand("rfidSetUpParameters", true, [&](CommandMethord* b) {
        b->cmdRfidSetUpParameters(tag_type, position, void_length, retries, error, signal, antenna);
    });
}
