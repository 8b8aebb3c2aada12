// Sockets over the loopback interface: connect states, sends and receives, the server's slots, UDP
// datagrams, address texts and lookups through a test resolver, and a Python echo peer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/sockets.h"
#include "ov_test.h"

namespace {

// Tests the TCP client and server, the datagram socket, the address class and the tick timer,
// mostly by joining the project's own sockets to each other. Link is the usual start: it opens a
// server on port 0, connects a client to the port the server got, and polls both sides until the
// connection is accepted. A call that finds nothing ready reports a code such as 13 or 16, so the
// tests poll with Eventually and refill the byte count before each try. Within a test the order
// matters, as later checks build on the state that earlier calls left.
constexpr uint32_t kLoopback = 0x7F000001;  // 127.0.0.1

CAddress Loopback() { return CAddress{kLoopback, 1}; }

// Polls the condition for up to five seconds.
using ovtest::Eventually;

// A listening server on a free port and a client connected to it, its connection accepted into slot.
struct Link {
  Link() {
    server.Open(0);
    port = server.GetLocalPort();
    CAddress to = Loopback();
    client.Open(&to, port, 0);
    // Neither poll's result is checked here; a link that was not made shows up in the test's own
    // expectations.
    Eventually([&] { return client.Status() == 1; });
    Eventually([&] {
      server.Accept(slot);
      return server.status == 1;
    });
  }
  CTCPServerSocket server;
  CTCPClientSocket client;
  uint16_t port = 0;
  // Accept writes the slot only on success, so 999 marks a connection that was not accepted.
  unsigned slot = 999;
};

// Receives on the client until something or the peer's close arrives; the bytes.
std::string Client_receive(CTCPClientSocket& client) {
  char buffer[256];
  uint32_t n = 0;
  Eventually([&] {
    n = sizeof buffer;
    client.Receive(buffer, n);
    // A failure ends the wait as well and can give the same empty string as a close, so callers
    // that care look at status too.
    return client.status != 13;
  });
  return std::string(buffer, n);
}

TEST(TCPClient, ConnectsAndASecondOpenKeepsTheLink) {
  Link link;
  EXPECT_EQ(link.client.Status(), 1);
  EXPECT_EQ(link.slot, 0u);
  int descriptor = link.client.descriptor;
  CAddress elsewhere = Loopback();
  link.client.Open(&elsewhere, 1, 0);
  EXPECT_EQ(link.client.status, 3);
  // The refused Open must not replace the connection; the same descriptor, and the send after it,
  // show that the link survives.
  EXPECT_EQ(link.client.descriptor, descriptor);
  uint32_t n = 5;
  link.client.Send("hello", n);
  EXPECT_EQ(link.client.status, 1);
  EXPECT_EQ(n, 5u);
  char buffer[8];
  n = sizeof buffer;
  Eventually([&] {
    n = sizeof buffer;
    link.server.Receive(buffer, n, 0);
    // The outcome of a slot's receive is read through ConnStatus for that slot.
    return link.server.ConnStatus(0) == 1;
  });
  EXPECT_EQ(std::string(buffer, n), "hello");
  CAddress peer;
  link.client.GetRemoteIPAddress(peer);
  EXPECT_EQ(peer.address, kLoopback);
  EXPECT_EQ(link.client.GetRemotePort(), link.port);
  EXPECT_NE(link.client.GetLocalPort(), 0);
}

TEST(TCPClient, JustAfterOpenItIsConnectingAndARefusedConnectEndsAt20) {
  CTCPServerSocket probe;
  probe.Open(0);
  uint16_t closed_port = probe.GetLocalPort();
  // Opening and closing a server yields a port that was free a moment ago and has no listener now.
  probe.Close();
  CTCPClientSocket client;
  EXPECT_EQ(client.Status(), 2);
  CAddress to = Loopback();
  client.Open(&to, closed_port, 0);
  // Reads the field as Open left it. Only the Status calls below find out how the connect ended.
  EXPECT_EQ(client.status, 19);
  EXPECT_TRUE(Eventually([&] { return client.Status() != 19; }));
  EXPECT_EQ(client.Status(), 20) << "refused, not connected";
}

TEST(TCPClient, ReceiveWouldBlockThenSeesThePeersClose) {
  Link link;
  char buffer[16];
  uint32_t n = sizeof buffer;
  link.client.Receive(buffer, n);
  EXPECT_EQ(link.client.status, 13);
  // The count is 0 both here and after the peer's close; only the status, 13 or 1, tells them
  // apart.
  EXPECT_EQ(n, 0u);
  link.server.Close(int(link.slot));
  EXPECT_EQ(Client_receive(link.client), "");
  EXPECT_EQ(link.client.status, 1) << "0 bytes with status 1: the peer closed";
}

TEST(TCPClient, SendAfterThePeerResetFailsAndTheProcessLives) {
  Link link;
  linger reset = {1, 0};
  // Zero linger makes the slot's Close send a reset. It has to be set first, while the slot still
  // has its descriptor.
  setsockopt(link.server.slots[link.slot].descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  link.server.Close(int(link.slot));
  // The first sends may still succeed, until the reset has reached the client. Writing to a reset
  // connection raises SIGPIPE by default, which would end the test process.
  EXPECT_TRUE(Eventually([&] {
    uint32_t n = 4;
    link.client.Send("ping", n);
    return link.client.status == 5;
  }));
  link.client.Close();
  uint32_t n = 4;
  link.client.Send("ping", n);
  EXPECT_EQ(link.client.status, 5);
  EXPECT_EQ(n, 0u);
  // The client is closed and n is still 0 from the failed send, so no buffer is needed to get the
  // code 6.
  link.client.Receive(nullptr, n);
  EXPECT_EQ(link.client.status, 6);
}

TEST(TCPServer, AcceptsIntoSlotsUntilAllAreTaken) {
  CTCPServerSocket server;
  unsigned slot = 999;
  server.Accept(slot);
  EXPECT_EQ(server.status, 4) << "not listening";
  server.Open(0);
  EXPECT_EQ(server.status, 1);
  server.Open(0);
  EXPECT_EQ(server.status, 3);
  server.Accept(slot);
  EXPECT_EQ(server.status, 16);
  EXPECT_EQ(slot, 999u) << "written only on success";
  CAddress to = Loopback();
  // One client more than there are slots, to leave a connection waiting once the server is full.
  std::vector<CTCPClientSocket> clients(CTCPServerSocket::kSlots + 1);
  for (int i = 0; i < CTCPServerSocket::kSlots; i++) {
    clients[i].Open(&to, server.GetLocalPort(), 0);
    // Each client is accepted before the next one opens, so client i must land in slot i.
    ASSERT_TRUE(Eventually([&] {
      server.Accept(slot);
      return server.status == 1;
    })) << i;
    ASSERT_EQ(slot, unsigned(i));
  }
  EXPECT_EQ(server.slots[5].remote_address, kLoopback);
  EXPECT_EQ(server.GetRemotePort(5), clients[5].GetLocalPort());
  clients[CTCPServerSocket::kSlots].Open(&to, server.GetLocalPort(), 0);
  // The kernel completes the handshake while the connection waits in the listen queue, so the
  // client is connected although no slot has taken it.
  EXPECT_TRUE(Eventually([&] { return clients[CTCPServerSocket::kSlots].Status() == 1; }));
  server.Accept(slot);
  EXPECT_EQ(server.status, 15);
  server.Close(7);
  // No polling is needed: the extra connection has been waiting since before slot 7 was freed.
  server.Accept(slot);
  EXPECT_EQ(server.status, 1) << "the waiting connection takes the freed slot";
  EXPECT_EQ(slot, 7u);
}

TEST(TCPServer, ClosedAndBadSlots) {
  Link link;
  uint32_t n = 3;
  // Slot 5 is a valid number without a connection, as Link filled only slot 0. The send reports 18
  // on the server and 5 on the slot; the receive below leaves 1 on the server and 6 on the slot.
  link.server.Send("abc", n, 5);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(link.server.status, 18);
  EXPECT_EQ(link.server.ConnStatus(5), 5);
  n = 3;
  char buffer[4];
  link.server.Receive(buffer, n, 5);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(link.server.status, 1);
  EXPECT_EQ(link.server.ConnStatus(5), 6);
  for (int bad : {-1, 128}) {
    // Set back to 1 so that the 18 below must come from this call and not from an earlier one.
    link.server.status = 1;
    link.server.Close(bad);
    EXPECT_EQ(link.server.status, 18) << bad;
    n = 3;
    link.server.Send("abc", n, bad);
    EXPECT_EQ(link.server.status, 18) << bad;
    link.server.status = 1;
    link.server.Receive(buffer, n, bad);
    EXPECT_EQ(link.server.status, 18) << bad;
    EXPECT_EQ(link.server.ConnStatus(bad), 18) << bad;
    EXPECT_EQ(link.server.GetRemotePort(bad), 0) << bad;
    // Starts non-zero and with status 1, so the checks show that both members were overwritten.
    CAddress out{1234, 1};
    link.server.GetRemoteIPAddress(&out, bad);
    EXPECT_EQ(out.address, 0u);
    EXPECT_EQ(out.status, 18);
  }
  CAddress peer;
  link.server.GetRemoteIPAddress(&peer, int(link.slot));
  EXPECT_EQ(peer.address, kLoopback);
  EXPECT_EQ(link.server.status, 1);
}

TEST(TCPServer, DetachMovesAConnectionOnlyIntoAClosedClient) {
  Link link;
  CTCPClientSocket other;
  CAddress to = Loopback();
  other.Open(&to, link.port, 0);
  // The target was opened just before, and its connect need not have finished: being open is
  // enough to refuse. The server reports 18 and the target 3.
  link.server.Detach(int(link.slot), other);
  EXPECT_EQ(link.server.status, 18);
  EXPECT_EQ(other.status, 3);
  EXPECT_NE(link.server.slots[link.slot].descriptor, -1) << "the slot keeps its connection";
  CTCPClientSocket detached;
  link.server.Detach(int(link.slot), detached);
  EXPECT_EQ(link.server.status, 1);
  EXPECT_EQ(detached.status, 1);
  EXPECT_EQ(detached.remote_address, kLoopback);
  // The slot has given up its descriptor, so the connection now belongs to the detached client
  // alone.
  EXPECT_EQ(link.server.slots[link.slot].descriptor, -1);
  EXPECT_EQ(link.server.slots[link.slot].status, 4);
  uint32_t n = 2;
  detached.Send("hi", n);
  // The first client receives what the detached socket sends, which shows it is the same
  // connection and not a new one.
  EXPECT_EQ(Client_receive(link.client), "hi");
  link.server.Detach(int(link.slot), other);
  EXPECT_EQ(link.server.status, 18) << "the slot is closed now";
}

TEST(TCPServer, CloseLeavesTheSlotsAndCloseAllClearsThem) {
  Link link;
  // Without a slot number Close ends only the listening; accepted connections stay open until
  // CloseAll or a Close of their slot.
  link.server.Close();
  EXPECT_EQ(link.server.status, 4);
  EXPECT_EQ(link.server.GetLocalPort(), 0);
  EXPECT_EQ(link.server.status, 4);
  EXPECT_NE(link.server.slots[link.slot].descriptor, -1);
  link.server.CloseAll();
  EXPECT_EQ(link.server.status, 1);
  // Goes through unused slots too: a cleared slot looks the same whether or not it ever held a
  // connection.
  for (const ConnectionSlot& slot : link.server.slots) {
    EXPECT_EQ(slot.descriptor, -1);
    EXPECT_EQ(slot.status, 4);
    EXPECT_EQ(slot.remote_address, 0u);
    EXPECT_EQ(slot.remote_port, 0);
  }
  EXPECT_EQ(Client_receive(link.client), "") << "the peer sees the close";
}

TEST(UDPSocket, DatagramsCarryTheSendersAddressAndPort) {
  CUDPSocket a, b;
  uint32_t n = 4;
  // The socket is not open yet, so the send fails with 5.
  a.Send("ping", n, nullptr, 1);
  EXPECT_EQ(a.status, 5);
  a.Open(0);
  b.Open(0);
  EXPECT_EQ(a.status, 1);
  a.Open(0);
  EXPECT_EQ(a.status, 3);
  char buffer[16];
  CAddress from;
  uint16_t from_port = 0;
  n = sizeof buffer;
  b.Receive(buffer, n, from, from_port);
  EXPECT_EQ(b.status, 13);
  EXPECT_EQ(n, 0u);
  CAddress to = Loopback();
  a.Send("ping", 4, &to, b.GetLocalPort());
  EXPECT_EQ(a.status, 1);
  EXPECT_TRUE(Eventually([&] {
    // A try that finds nothing sets n to 0, so the room has to be restored before the next one.
    n = sizeof buffer;
    b.Receive(buffer, n, from, from_port);
    return b.status == 1;
  }));
  EXPECT_EQ(std::string(buffer, n), "ping");
  EXPECT_EQ(from.address, kLoopback);
  EXPECT_EQ(from_port, a.GetLocalPort());
  b.Close();
  EXPECT_EQ(b.status, 4);
  b.Receive(buffer, n, from, from_port);
  EXPECT_EQ(b.status, 6);
}

TEST(UDPSocket, OptionFailuresHaveTheirCodes) {
  CUDPSocket socket;
  socket.Open(0);
  // A loopback address lies outside the multicast range, so joining and leaving it both fail, each
  // with its own code.
  CAddress not_a_group = Loopback();
  socket.AddMembership(not_a_group);
  EXPECT_EQ(socket.status, 21);
  socket.DropMembership(not_a_group);
  EXPECT_EQ(socket.status, 22);
  socket.SetMulticastTTL(4);
  EXPECT_EQ(socket.status, 1);
  socket.Close();
  socket.SetMulticastTTL(4);
  EXPECT_EQ(socket.status, 23);
  EXPECT_EQ(socket.GetLocalPort(), 0);
  // The closed datagram socket changes its status to 11 here, while a closed server socket asked
  // for its port keeps 4.
  EXPECT_EQ(socket.status, 11);
}

TEST(CAddress, IPStrings) {
  const struct { uint32_t address; unsigned length; const char* text; } cases[] = {
      {0xC0A80102, 32, "192.168.1.2"}, {0, 32, "0.0.0.0"}, {0xFFFFFFFF, 32, "255.255.255.255"},
      {0xC0A80102, 4, "192"},          {0xC0A80102, 1, ""},
  };
  // The length counts the terminating zero: 4 leaves room for "192", and 1 for an empty string. A
  // shortened text still gives status 1.
  for (const auto& c : cases) {
    char buffer[32];
    // Filled with x so that a missing terminator would show in the comparison.
    std::memset(buffer, 'x', sizeof buffer);
    // Starts at 5 so that the 1 below has to be written by the call.
    CAddress address{c.address, 5};
    address.GetIPString(buffer, c.length);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(address.status, 1);
  }
  char untouched[2] = {'x', 'y'};
  CAddress address;
  address.GetIPString(untouched, 0);
  EXPECT_EQ(untouched[0], 'x') << "length 0 writes nothing";
  address.GetBroadcast();
  EXPECT_EQ(address.address, 0xFFFFFFFFu);
  EXPECT_EQ(htobl(0x01020304), 0x04030201u);
}

// Knows a single name, so the lookup test depends on no network. For other names it returns false
// and leaves the address unwritten.
bool Fake_by_name(const char* name, uint32_t* address) {
  if (std::strcmp(name, "peer.test") != 0) return false;
  *address = 0x0A000001;
  return true;
}
// The reverse of Fake_by_name for the same single host.
bool Fake_by_address(uint32_t address, std::string* name) {
  if (address != 0x0A000001) return false;
  *name = "peer.test";
  return true;
}

TEST(CAddress, LookupsGoThroughTheResolver) {
  const HostResolver fake = {Fake_by_name, Fake_by_address};
  // The resolver is passed as a pointer to a local, so it must be taken out again before the test
  // returns.
  Set_host_resolver(&fake);
  CAddress address{77, 1};
  address.GetHostByName("nowhere.test");
  EXPECT_EQ(address.status, 12);
  EXPECT_EQ(address.address, 0u);
  address.GetHostByName("peer.test");
  EXPECT_EQ(address.status, 1);
  EXPECT_EQ(address.address, 0x0A000001u);
  char name[6] = "xxxxx";
  // Room for 5 keeps four characters and the terminator, cutting "peer.test" to "peer"; the status
  // is still 1.
  address.GetHostName(name, 5);
  EXPECT_STREQ(name, "peer");
  EXPECT_EQ(address.status, 1);
  char untouched[2] = {'x', 'y'};
  address.GetHostName(untouched, 0);
  EXPECT_EQ(untouched[0], 'x') << "length 0 writes nothing";
  // The fake does not know this address, so the name comes back empty with status 12.
  address.address = 5;
  address.GetHostName(name, sizeof name);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(address.status, 12);
  // Always reached, because the checks above are EXPECTs, which do not leave the test on failure.
  Set_host_resolver(nullptr);
  address.GetHostByName("127.0.0.1");
  EXPECT_EQ(address.address, kLoopback) << "numeric names need no resolver";
}

TEST(CTimer, DifferencesStayRightAcrossTheWrap) {
  // Starts 256 ticks before the 32-bit wrap. Unsigned subtraction stays right across it: a reading
  // of 0x10 after the wrap gives 0x10 - 0xFFFFFF00 = 0x110, or 272 ticks.
  CTimer timer(0xFFFFFF00u);
  EXPECT_LT(timer.GetTicks() - 0xFFFFFF00u, 1000u);
  timer.SetTicks(25);
  CTimer::SleepTicks(5);
  // 25 set plus at least 5 slept gives 30; the upper bound is wide to allow for a slow machine.
  EXPECT_GE(timer.GetTicks(), 30u);
  EXPECT_LT(timer.GetTicks(), 5000u);
}

TEST(TCPClient, TalksToAPythonEchoPeer) {
  FILE* peer = popen("python3 " OV_SOURCE_DIR "/tests/host/echo_peer.py", "r");
  ASSERT_NE(peer, nullptr);
  unsigned port = 0;
  // Blocks until the script has printed its port, so the client does not try to connect before the
  // number is known.
  ASSERT_EQ(std::fscanf(peer, "%u", &port), 1);
  CTCPClientSocket client;
  CAddress to;
  to.GetHostByName("127.0.0.1");
  client.Open(&to, port, 0);
  ASSERT_TRUE(Eventually([&] { return client.Status() == 1; }));
  uint32_t n = 11;
  client.Send("hello peer!", n);
  EXPECT_EQ(n, 11u);
  EXPECT_EQ(Client_receive(client), "hello peer!");
  client.Close();
  // pclose waits for the script to end and returns its exit status, so the client closes its side
  // first.
  EXPECT_EQ(pclose(peer), 0);
}

}  // namespace
