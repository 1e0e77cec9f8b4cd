// Stand-in for the barcode printer maker's network port library VlxNetPortAPI.DLL: the seven
// names the barcode printer library binds, on plain TCP sockets. This header is the interface
// the binder includes; the library is loaded by name at run time.
#pragma once

#define VLXNET_API extern "C" __attribute__((visibility("default")))

// Opens a TCP connection to ip:port (dotted IPv4 text); the connect waits at most 3 s.
// A port handle above 0, -1 for a bad address or port, -2 when the printer cannot be reached.
typedef int (*VlxOpenPortFn)(const char* ip, unsigned int port, int reserved);
// Sends everything within timeoutMs; the bytes sent, 0 or less on failure. Never raises SIGPIPE.
typedef int (*VlxWritePortFn)(int handle, const unsigned char* data, unsigned int length, unsigned int timeoutMs);
// Waits up to timeoutMs for bytes and reads at most size of them; 0 when none came, -1 on failure
// (a peer that closed reads as -1 once its bytes are consumed).
typedef int (*VlxReadPortFn)(int handle, unsigned char* buffer, unsigned int size, unsigned int timeoutMs);
typedef void (*VlxClosePortFn)(int handle);
// Discovery without broadcasting: probes every entry of the printer list file named by
// QV_NET_PRINTER_LIST (lines "ip" or "ip:port", '#' comments; port 9100 when left out) with a
// TCP connect, all at once, and writes the reachable ones as "ip:port@" into buffer (5120
// bytes). Blocks for its whole probe window (300 ms), as a broadcast collection does. Modes 2
// and 3 probe the same list. Returns the number of answers; 0 without a list file.
typedef int (*VlxNetGetPrinterIPFn)(char* buffer, int mode);
// Present for the binder; never called. Return 0.
typedef int (*VlxGetPrintPortIPXFn)(char* buffer, int size);
typedef int (*VlxGetPrintPortUDPFn)(char* buffer, int size);

VLXNET_API int OpenPort(const char* ip, unsigned int port, int reserved);
VLXNET_API int WritePort(int handle, const unsigned char* data, unsigned int length, unsigned int timeoutMs);
VLXNET_API int ReadPort(int handle, unsigned char* buffer, unsigned int size, unsigned int timeoutMs);
VLXNET_API void ClosePort(int handle);
VLXNET_API int NetGetPrinterIP(char* buffer, int mode);
VLXNET_API int GetPrintPortIPX(char* buffer, int size);
VLXNET_API int GetPrintPortUDP(char* buffer, int size);
