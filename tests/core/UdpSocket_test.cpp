/*
 * Sends datagrams between two loopback sockets to check port lookup, the timeout, sender
 * addresses, truncation and the answers to an invalid descriptor.
 */
#include "core/UdpSocket.h"
#include <gtest/gtest.h>
#include <cstring>

TEST(UdpSocket, DatagramsTravelBothWaysOnLoopback)
{
    const int a = UdpSocket::Open(), b = UdpSocket::Open();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(UdpSocket::Bind(a, 0));
    ASSERT_TRUE(UdpSocket::Bind(b, 0));
    const UdpSocket::Peer toB{ 0x7F000001, UdpSocket::LocalPort(b) };
    ASSERT_NE(toB.port, 0);

    char buffer[16] = {};
    EXPECT_EQ(UdpSocket::ReceiveFrom(b, buffer, sizeof buffer, nullptr, 10), 0);   // nothing yet: timeout

    EXPECT_EQ(UdpSocket::SendTo(a, "ping", 4, toB), 4);
    UdpSocket::Peer from;
    ASSERT_EQ(UdpSocket::ReceiveFrom(b, buffer, sizeof buffer, &from, 2000), 4);
    EXPECT_EQ(std::memcmp(buffer, "ping", 4), 0);
    EXPECT_EQ(from.address, 0x7F000001u);
    EXPECT_EQ(from.port, UdpSocket::LocalPort(a));

    // Answer the sender; a datagram longer than the buffer is cut to it.
    EXPECT_EQ(UdpSocket::SendTo(b, "pong and more", 13, from), 13);
    char small[4];
    EXPECT_EQ(UdpSocket::ReceiveFrom(a, small, sizeof small, nullptr, 2000), 4);
    EXPECT_EQ(std::memcmp(small, "pong", 4), 0);

    UdpSocket::Close(a);
    UdpSocket::Close(b);
    // Closing -1 must be tolerated, while Bind answers it with false and SendTo with -1.
    UdpSocket::Close(-1);
    EXPECT_FALSE(UdpSocket::Bind(-1, 0));
    EXPECT_EQ(UdpSocket::SendTo(-1, "x", 1, toB), -1);
}
