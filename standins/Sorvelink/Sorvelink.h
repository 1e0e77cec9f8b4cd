// Stand-in for the barcode printer maker's USB printer port library Sorvelink.DLL: the nine
// names the barcode printer library binds, on the kernel's USB printer devices. This header is
// the interface the binder includes; the library is loaded by name at run time.
//
// Printers are the entries lp<n> of the usbmisc class folder (QV_USB_PRINTER_SYSFS, default
// /sys/class/usbmisc); a printer's name is the model (MDL) of its IEEE 1284 device id
// (lp<n>/device/ieee1284_id), its device lp<n> in QV_USB_PRINTER_DEV (default /dev/usb).
#pragma once

#define SORVELINK_API extern "C" __attribute__((visibility("default")))

// Writes the printer names, each followed by "@", into buffer (size bytes, terminated); returns
// the number of printers (0 for none).
typedef int (*SvlEnumUSBPrinterFn)(char* buffer, int size);
// Opens the printer of that name; a handle, or -1.
typedef int (*SvlOpenUSBPrinterFn)(const char* name);
typedef int (*SvlSetTimeoutFn)(int handle, unsigned int ms);
// Writes length bytes within the write time-out; *written is what went out. Non-zero when all did.
typedef int (*SvlWriteUSBPrinterFn)(int handle, const unsigned char* data, unsigned int length, unsigned int* written);
// Waits up to the read time-out for bytes and reads at most size; *read is the count. Zero on failure.
typedef int (*SvlReadUSBPrinterForZplFn)(int handle, unsigned char* buffer, unsigned int size, unsigned int* read);
typedef int (*SvlGetPrnStatusFn)(int handle, unsigned int* status);
typedef int (*SvlCloseUSBPrinterFn)(int handle);
typedef int (*SvlSetSplitASBFn)(int handle, int split);
// Write and read time-outs in ms; zero for an unknown handle.
typedef int (*SvlSetSinglePrnTimeoutFn)(int handle, unsigned int writeMs, unsigned int readMs);

SORVELINK_API int EnumUSBPrinter(char* buffer, int size);
SORVELINK_API int OpenUSBPrinter(const char* name);
SORVELINK_API int SetTimeout(int handle, unsigned int ms);
SORVELINK_API int WriteUSBPrinter(int handle, const unsigned char* data, unsigned int length, unsigned int* written);
SORVELINK_API int ReadUSBPrinterForZpl(int handle, unsigned char* buffer, unsigned int size, unsigned int* read);
SORVELINK_API int GetPrnStatus(int handle, unsigned int* status);
SORVELINK_API int CloseUSBPrinter(int handle);
SORVELINK_API int SetSplitASB(int handle, int split);
SORVELINK_API int SetSinglePrnTimeout(int handle, unsigned int writeMs, unsigned int readMs);
