#pragma once
// The line settings of a terminal device through the kernel's termios2 interface, which takes any
// speed (BOTHER) where the C library's termios only knows the fixed B-constants. Kept apart from
// the rest of the serial code because <asm/termbits.h> and <termios.h> cannot share a file.
// Every call returns 0 or the errno of the failed request.
#include <cstdint>
#include <vector>

namespace platform::serialline {

// The current settings, as opaque bytes to hand back to restore().
int save(int fd, std::vector<uint8_t>& saved);
int restore(int fd, const std::vector<uint8_t>& saved);

// Raw 8N1: no echo, no line editing, no signals, no character translation, no software flow
// control, receiver on, modem-control lines ignored for open and read; `baud` in both directions
// (a fixed constant where one exists, the free-rate form otherwise); RTS/CTS as asked. Reads
// return as soon as one byte is there.
int setRaw(int fd, int baud, bool rtsCts);

// The output speed the device reports and whether RTS/CTS is on.
int query(int fd, int& baud, bool& rtsCts);

}  // namespace platform::serialline
