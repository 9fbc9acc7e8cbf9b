#pragma once
// The machine's network adapters, for the machine-information file the
// start-up writes into the Logs folder.
#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <vector>

struct TIPAddress {
    QString IPAddress;
    QString Mask;
};

struct TAdapterInfo {
    QString Name;
    QString Description;
    QString MAC;
    QString DefaultGateway;
    std::vector<TIPAddress> IPaddresses;
};
using TAdapterInfoList = std::vector<TAdapterInfo>;

// One adapter as the system reports it.
struct TNetInterfaceRaw {
    QString Name;
    QString Description;
    QByteArray Address; // the hardware address bytes
    std::vector<TIPAddress> Addresses;
};

// Whether an adapter other than the loopback is up.
bool NetworkPresent();
// The first six bytes as "00-1A-2B-3C-4D-5E"; empty for fewer than six.
QString NetMacToText(const QByteArray &Address);
// The default gateway of each interface from the text of the kernel's
// route table (/proc/net/route); lines that do not read are skipped.
QMap<QString, QString> NetParseRouteGateways(const QByteArray &Text);
// Appends one entry per interface, in order; List is not cleared. False,
// List unchanged, without interfaces.
bool NetBuildAdapters(const std::vector<TNetInterfaceRaw> &Interfaces, const QMap<QString, QString> &Gateways,
                      TAdapterInfoList &List);
// The machine's adapters (all but the loopback) with their IPv4 addresses.
bool NetGetAdapters(TAdapterInfoList &List);
