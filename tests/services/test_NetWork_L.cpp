// Network adapters: the MAC text, the route table's gateways, and the list
// built from the system's interfaces.
#include "services/NetWork_L.h"

#include <gtest/gtest.h>

namespace {

TEST(NetWork, MacTextTakesSixBytes)
{
    // The explicit length is needed because the first byte is zero: without it QByteArray would
    // take the literal as a C string and stop at once. Eight bytes go in and the last two leave no
    // trace in the text.
    EXPECT_EQ(NetMacToText(QByteArray("\x00\x1A\x2B\x3C\x4D\x5E\x00\x00", 8)), "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(NetMacToText(QByteArray("\xFF\x01\x02\x03\x04\x05", 6)), "FF-01-02-03-04-05");
    // Fewer than six bytes give an empty text, not a partial address.
    EXPECT_EQ(NetMacToText(QByteArray("\x01\x02", 2)), "");
}

TEST(NetWork, DefaultGatewaysComeFromTheRouteTable)
{
    // Columns are separated by tabs, and the addresses are hex with the lowest byte first.
    // 0101A8C0 is therefore read from its end: C0, A8, 01, 01 gives 192.168.1.1.
    const QByteArray Route =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
        "eth0\t00000000\t0201A8C0\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
        "wlan0\t00000000\t010010AC\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
        "bad\t00000000\tZZZZZZZZ\n"
        "short\n";
    // Six data lines leave two entries. The second has a destination other than zero, the third
    // must not replace eth0's earlier gateway, "bad" has a gateway that is not hex, and "short"
    // lacks the columns.
    const QMap<QString, QString> G = NetParseRouteGateways(Route);
    EXPECT_EQ(G.size(), 2);
    EXPECT_EQ(G.value("eth0"), "192.168.1.1") << "the first default route";
    EXPECT_EQ(G.value("wlan0"), "172.16.0.1");
    EXPECT_TRUE(NetParseRouteGateways("").isEmpty());
}

TEST(NetWork, AdaptersAreAppendedInOrderWithTheirAddresses)
{
    const std::vector<TNetInterfaceRaw> Raw{
        {"eth0", "Wired", QByteArray("\x00\x1A\x2B\x3C\x4D\x5E", 6),
         {{"192.168.1.5", "255.255.255.0"}, {"10.0.0.5", "255.0.0.0"}}},
        {"wlan0", "Radio", QByteArray(), {}},
    };
    TAdapterInfoList List(1); // kept: the list is not cleared
    // Gateways are matched by adapter name, so wlan0, which is not in the map, ends up with an
    // empty one.
    ASSERT_TRUE(NetBuildAdapters(Raw, {{"eth0", "192.168.1.1"}}, List));
    ASSERT_EQ(List.size(), 3u);
    EXPECT_EQ(List[1].Name, "eth0");
    EXPECT_EQ(List[1].MAC, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(List[1].DefaultGateway, "192.168.1.1");
    ASSERT_EQ(List[1].IPaddresses.size(), 2u);
    EXPECT_EQ(List[1].IPaddresses[1].IPAddress, "10.0.0.5");
    EXPECT_EQ(List[1].IPaddresses[1].Mask, "255.0.0.0");
    EXPECT_EQ(List[2].Description, "Radio");
    EXPECT_EQ(List[2].DefaultGateway, "");
    // No interfaces means false, and the entries already in the list stay.
    EXPECT_FALSE(NetBuildAdapters({}, {}, List));
    EXPECT_EQ(List.size(), 3u);

    // This machine's own list reads without fault.
    TAdapterInfoList Mine;
    const bool Read = NetGetAdapters(Mine);
    EXPECT_EQ(Read, !Mine.empty());
}

} // namespace
