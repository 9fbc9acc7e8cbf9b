#pragma once
// Serial ports: the parameters of a port and the table of open ports.
// Acquisition does not talk to devices in this edition, so the table stays
// empty; the records are carried in settings and configurations.
//
// Handles here are POSIX descriptors owned by the port table.
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <vector>

struct tCOMportParam {
    QString NamePort;
    uint32_t BaudRate = 0;
    uint8_t ByteSize = 0;  // data bits
    uint8_t Parity = 0;    // index into ParityNames
    uint8_t StopBits = 0;  // index into StopBitNames
    int32_t hCommPort = 0;
    int32_t TimeOutSend = 0;
    int32_t TimeOutReceive = 0;
    std::array<uint8_t, 5> Reserv{};
};

constexpr uint64_t CommInvalidHandle = ~uint64_t(0);
constexpr int32_t CommInvalidEvent = -1;

// The overlapped-I/O state of one direction: the event that signals completion.
struct tCommOverlap {
    int32_t hEvent = CommInvalidEvent;
};

// One open port.
struct tCommHdr {
    QString COM; // port name
    uint64_t CommHandle = CommInvalidHandle;
    tCommOverlap ROverlap;
    tCommOverlap WOverlap;
    uint8_t ReadByte = 0;  // last byte read
    uint8_t WriteByte = 0; // last byte written
    int32_t NumReadByte = 0;
    int32_t NumWriteByte = 0;
    bool ReadPending = false;
    bool WritePending = false;
};

extern std::vector<tCommHdr> CommPorts;

inline constexpr std::array<const char *, 5> ParityNames{"NO", "ODD", "EVEN", "MARK", "SPACE"};
inline constexpr std::array<const char *, 3> StopBitNames{"1", "1.5", "2"};

// Closes every open port with its two events and empties the table.
void CommPortsClose();

void Rs232Init();
void Rs232Done();
