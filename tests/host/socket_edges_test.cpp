// Sockets against a raw peer on 127.0.0.1: bytes trickling in one at a time, a message split at every
// boundary, a reset right after the connect, empty sends and datagrams, a close with the peer's bytes
// unread, names that are no IPv4 host, and signals arriving while a connect is checked.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "host/sockets.h"
#include "ov_test.h"

namespace {

// Tests the project's TCP client, datagram socket and address class against plain sockets that the
// test controls itself. Listen_on_loopback supplies the listener, RawPeer adds a client and the
// accepted end of its connection, and StalledConnect holds a client whose connect cannot finish.
// Outcomes are read from the object's status and from byte counts passed by reference, so most
// tests repeat a call inside Eventually until the expected code appears. The constant is in host
// byte order: sockaddr_in needs it through htonl, CAddress takes it as it is.
constexpr uint32_t kLoopback = 0x7F000001;

using ovtest::Eventually;

// A listening socket on a free loopback port, with its address.
int Listen_on_loopback(int backlog, sockaddr_in* local) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  *local = {};
  local->sin_family = AF_INET;
  local->sin_addr.s_addr = htonl(kLoopback);
  socklen_t size = sizeof *local;
  bind(listener, reinterpret_cast<sockaddr*>(local), sizeof *local);
  listen(listener, backlog);
  // The cleared sin_port let bind pick a free port, so the number is known only now. It is in
  // network byte order, hence the callers' ntohs.
  getsockname(listener, reinterpret_cast<sockaddr*>(local), &size);
  return listener;
}

// A client connected to a plain blocking socket of the test, which plays the peer.
struct RawPeer {
  RawPeer() {
    sockaddr_in local;
    listener = Listen_on_loopback(1, &local);
    timeval patience = {5, 0};  // accept gives up after this
    setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    CAddress to{kLoopback, 1};
    client.Open(&to, ntohs(local.sin_port), 0);
    // The kernel finishes the handshake by itself, so accept can follow Open directly. On a
    // time-out peer stays -1.
    peer = accept(listener, nullptr, nullptr);
    int on = 1;
    // Sends small pieces at once instead of holding them back until earlier ones are acknowledged,
    // which could merge them.
    setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~RawPeer() {
    // Reset has already closed the peer and left -1; closing the old number again could hit a
    // descriptor reused since.
    if (peer != -1) close(peer);
    close(listener);
  }
  void Send(const std::string& bytes) const {
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_EQ(send(peer, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
  }
  void Reset() {
    // Linger on with zero seconds makes close send a reset instead of an orderly end.
    linger reset = {1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(peer);
    peer = -1;
  }
  // Receives on the client in pieces of at most piece bytes until got holds want bytes.
  bool Collect(std::string& got, size_t want, uint32_t piece) {
    return Eventually([&] {
      char buffer[64];
      for (;;) {
        // Receive takes the room in n and returns the count in it, so n is set anew each pass.
        // piece must not exceed the buffer's 64 bytes.
        uint32_t n = piece;
        client.Receive(buffer, n);
        // Nothing waiting, a failure or the peer's close ends this pass; Eventually then starts
        // another while time remains.
        if (client.status != 1 || n == 0) break;
        got.append(buffer, n);
      }
      return got.size() >= want;
    });
  }
  int listener = -1;
  int peer = -1;
  CTCPClientSocket client;
};

TEST(SocketEdges, BytesOneAtATimeAndEverySplitArriveOnceInOrder) {
  RawPeer raw;
  ASSERT_TRUE(Eventually([&] { return raw.client.Status() == 1; }));
  const std::string message = "0123456789abcdef";
  std::string got;
  for (char byte : message) {
    raw.Send(std::string(1, byte));
    // The wanted size is computed before Collect grows got: with 3 bytes held it waits for 4.
    ASSERT_TRUE(raw.Collect(got, got.size() + 1, 4));
  }
  EXPECT_EQ(got, message);
  for (size_t split = 1; split < message.size(); split++) {
    got.clear();
    raw.Send(message.substr(0, split));
    // The first part is taken before the second is sent, so the two cannot be read as one.
    ASSERT_TRUE(raw.Collect(got, split, 16)) << split;
    raw.Send(message.substr(split));
    ASSERT_TRUE(raw.Collect(got, message.size(), 16)) << split;
    EXPECT_EQ(got, message) << split;
  }
  char byte;
  uint32_t n = 1;
  raw.client.Receive(&byte, n);
  EXPECT_EQ(raw.client.status, 13) << "nothing more, nothing twice";
}

TEST(SocketEdges, APeerResetMidMessageFailsTheClientsReceive) {
  RawPeer raw;
  ASSERT_TRUE(Eventually([&] { return raw.client.Status() == 1; }));
  raw.Send("half of a mess");
  std::string got;
  // At least four bytes are read before the reset; Collect may already have taken all 14, as 4, 4,
  // 4 and 2.
  ASSERT_TRUE(raw.Collect(got, 4, 4));
  raw.Reset();
  ASSERT_TRUE(Eventually([&] {
    char buffer[4];
    uint32_t n = sizeof buffer;
    raw.client.Receive(buffer, n);
    got.append(buffer, n);
    // An orderly close also ends the polling, so a wrong one fails at the check below instead of
    // running out the time.
    return raw.client.status == 6 || (raw.client.status == 1 && n == 0);
  }));
  EXPECT_EQ(raw.client.status, 6) << "a reset is no orderly close";
  // Bytes unread at the reset may be lost, so got need only be a beginning of the message.
  EXPECT_TRUE(std::string("half of a mess").compare(0, got.size(), got) == 0) << got;
  uint32_t n = 4;
  raw.client.Send("late", n);
  EXPECT_EQ(raw.client.status, 5);
  EXPECT_EQ(n, 0u);
}

TEST(SocketEdges, AResetRightAfterTheConnectEndsTheConnectingState) {
  RawPeer raw;
  ASSERT_NE(raw.peer, -1);
  raw.Reset();
  // Which state follows is left open: the reset may be noticed during the connect or after it.
  EXPECT_TRUE(Eventually([&] { return raw.client.Status() != 19; }));
  char buffer[4];
  uint32_t n = sizeof buffer;
  raw.client.Receive(buffer, n);
  EXPECT_EQ(n, 0u);
  raw.client.Close();
  EXPECT_EQ(raw.client.status, 4);
}

TEST(SocketEdges, EmptySendsAndDatagrams) {
  RawPeer raw;
  ASSERT_TRUE(Eventually([&] { return raw.client.Status() == 1; }));
  uint32_t n = 0;
  raw.client.Send("", n);
  EXPECT_EQ(raw.client.status, 1);
  EXPECT_EQ(n, 0u);
  raw.Send("x");
  std::string got;
  ASSERT_TRUE(raw.Collect(got, 1, 8));
  EXPECT_EQ(got, "x") << "the empty send put nothing on the wire";

  CUDPSocket a, b;
  a.Open(0);
  b.Open(0);
  CAddress to{kLoopback, 1};
  // Unlike an empty TCP send, an empty UDP send is a real datagram that the receiver gets.
  a.Send("", 0, &to, b.GetLocalPort());
  EXPECT_EQ(a.status, 1);
  a.Send("after", 5, &to, b.GetLocalPort());
  char buffer[8];
  CAddress from;
  uint16_t from_port = 0;
  ASSERT_TRUE(Eventually([&] {
    n = sizeof buffer;
    b.Receive(buffer, n, from, from_port);
    return b.status == 1;
  }));
  EXPECT_EQ(n, 0u) << "the empty datagram comes first";
  EXPECT_EQ(from_port, a.GetLocalPort());
  n = sizeof buffer;
  b.Receive(buffer, n, from, from_port);
  EXPECT_EQ(std::string(buffer, n), "after");
}

TEST(SocketEdges, ClosingWithThePeersBytesUnreadFreesTheDescriptorAtOnce) {
  RawPeer raw;
  ASSERT_TRUE(Eventually([&] { return raw.client.Status() == 1; }));
  std::string lots(200000, 'p');
  // The client never reads, so a blocking send could hang on full buffers. A partial send is
  // enough here.
  send(raw.peer, lots.data(), lots.size(), MSG_DONTWAIT);
  int descriptor = raw.client.descriptor;
  raw.client.Close();
  EXPECT_EQ(raw.client.descriptor, -1);
  // Must run before anything else opens a descriptor, as the number could be reused.
  EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << "the descriptor is gone";
  char buffer[8];
  uint32_t n = sizeof buffer;
  raw.client.Receive(buffer, n);
  EXPECT_EQ(raw.client.status, 6);
  EXPECT_EQ(n, 0u);
}

TEST(SocketEdges, NamesThatAreNoIPv4HostFailWithoutAnAddress) {
  for (const char* name : {"", "::1"}) {
    // Starts with a valid address, so the 0 below shows that the failed lookup cleared it.
    CAddress address{kLoopback, 1};
    address.GetHostByName(name);
    EXPECT_EQ(address.status, 12) << name;
    EXPECT_EQ(address.address, 0u) << name;
  }
  CAddress address{kLoopback, 1};
  address.GetHostByName(nullptr);
  EXPECT_EQ(address.status, 12);
}

// A connect that stays under way: the listener's one-place queue is full, so its first packet is dropped.
struct StalledConnect {
  StalledConnect() {
    sockaddr_in local;
    listener = Listen_on_loopback(0, &local);
    filler = socket(AF_INET, SOCK_STREAM, 0);
    // This blocking connect takes the queue's place before the client starts, and nothing accepts
    // it.
    connect(filler, reinterpret_cast<sockaddr*>(&local), sizeof local);
    CAddress to{kLoopback, 1};
    client.Open(&to, ntohs(local.sin_port), 0);
  }
  ~StalledConnect() {
    close(filler);
    close(listener);
  }
  int listener = -1;
  int filler = -1;
  CTCPClientSocket client;
};

TEST(SocketEdges, ASignalWhileTheConnectIsCheckedIsNoFailure) {
  StalledConnect stalled;
  ASSERT_EQ(stalled.client.Status(), 19);
  struct sigaction on_alarm = {}, before = {};
  // An empty handler, not SIG_IGN: an ignored signal interrupts no call. Without SA_RESTART,
  // interrupted calls can return EINTR.
  on_alarm.sa_handler = [](int) {};
  sigaction(SIGALRM, &on_alarm, &before);
  itimerval often = {{0, 20}, {0, 20}};  // a signal every 20 microseconds
  setitimer(ITIMER_REAL, &often, nullptr);
  int seen = 19;
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (seen == 19 && std::chrono::steady_clock::now() < until) seen = stalled.client.Status();
  itimerval stop = {};
  // The timer stops before the old handler returns, since SIGALRM by default ends the process.
  setitimer(ITIMER_REAL, &stop, nullptr);
  sigaction(SIGALRM, &before, nullptr);
  EXPECT_EQ(seen, 19) << "the connect is still under way";
}

}  // namespace
