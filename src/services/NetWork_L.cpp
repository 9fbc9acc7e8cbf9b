/*
 * Gathers the name, description, MAC text, default gateway and IPv4 addresses of the machine's
 * adapters. NetGetAdapters does the system access: it turns each Qt interface into a raw record
 * and reads the kernel's route table. NetParseRouteGateways and NetBuildAdapters then work on
 * their arguments alone, so they can be run on made-up input. The interface name is the key that
 * joins a gateway to its adapter.
 */
#include "services/NetWork_L.h"

#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkInterface>

namespace {

// The interfaces but the loopback.
QList<QNetworkInterface> Adapters()
{
    QList<QNetworkInterface> Out;
    for (const QNetworkInterface &I : QNetworkInterface::allInterfaces())
        if (I.type() != QNetworkInterface::Loopback)
            Out << I;
    return Out;
}

// "00:1A:2B:3C:4D:5E" as bytes; empty when the text is no such address.
QByteArray HardwareBytes(const QString &Text)
{
    // Empty text has no parts and gives no bytes. The number of parts is not checked here;
    // NetMacToText turns fewer than six bytes into an empty text.
    QByteArray B;
    for (const QString &Part : Text.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        bool Ok = false;
        const uint V = Part.toUInt(&Ok, 16);
        if (!Ok || V > 0xFF)
            return {};
        B += char(V);
    }
    return B;
}

} // namespace

bool NetworkPresent()
{
    for (const QNetworkInterface &I : Adapters())
        if (I.flags().testFlag(QNetworkInterface::IsUp))
            return true;
    return false;
}

QString NetMacToText(const QByteArray &Address)
{
    if (Address.size() < 6)
        return {};
    QStringList Parts;
    // Without the cast, a byte such as 0xFE would count as negative where char is signed.
    for (int i = 0; i < 6; ++i)
        Parts << QStringLiteral("%1").arg(uint8_t(Address[i]), 2, 16, QLatin1Char('0')).toUpper();
    return Parts.join(QLatin1Char('-'));
}

QMap<QString, QString> NetParseRouteGateways(const QByteArray &Text)
{
    // Iface Destination Gateway Flags ...: addresses in hexadecimal, in the
    // machine's byte order (little-endian); the default route has
    // destination 0.
    QMap<QString, QString> Gateways;
    const QList<QByteArray> Lines = Text.split('\n');
    for (qsizetype n = 1; n < Lines.size(); ++n) {
        const QList<QByteArray> F = Lines[n].simplified().split(' ');
        // The first usable default route of an interface wins; later ones are skipped.
        if (F.size() < 3 || F[1] != "00000000" || F[2].size() != 8 || Gateways.contains(QString::fromLatin1(F[0])))
            continue;
        bool Ok = false;
        const uint32_t G = F[2].toUInt(&Ok, 16);
        if (!Ok || G == 0)
            continue;
        // The lowest byte comes first: 0101A8C0 gives C0, A8, 01, 01, that is 192.168.1.1.
        Gateways.insert(QString::fromLatin1(F[0]),
                        QStringLiteral("%1.%2.%3.%4").arg(G & 0xFF).arg((G >> 8) & 0xFF).arg((G >> 16) & 0xFF).arg(G >> 24));
    }
    return Gateways;
}

bool NetBuildAdapters(const std::vector<TNetInterfaceRaw> &Interfaces, const QMap<QString, QString> &Gateways,
                      TAdapterInfoList &List)
{
    if (Interfaces.empty())
        return false;
    // An interface without an entry in Gateways gets an empty gateway text.
    for (const TNetInterfaceRaw &I : Interfaces)
        List.push_back({I.Name, I.Description, NetMacToText(I.Address), Gateways.value(I.Name), I.Addresses});
    return true;
}

bool NetGetAdapters(TAdapterInfoList &List)
{
    std::vector<TNetInterfaceRaw> Raw;
    for (const QNetworkInterface &I : Adapters()) {
        TNetInterfaceRaw R{I.name(), I.humanReadableName(), HardwareBytes(I.hardwareAddress()), {}};
        for (const QNetworkAddressEntry &E : I.addressEntries())
            if (E.ip().protocol() == QAbstractSocket::IPv4Protocol)
                R.Addresses.push_back({E.ip().toString(), E.netmask().toString()});
        Raw.push_back(std::move(R));
    }
    QByteArray Route;
    QFile F(QStringLiteral("/proc/net/route"));
    // If the file does not open, Route stays empty: the adapters are still listed, without
    // gateways.
    if (F.open(QIODevice::ReadOnly))
        Route = F.read(1 << 20);
    return NetBuildAdapters(Raw, NetParseRouteGateways(Route), List);
}
