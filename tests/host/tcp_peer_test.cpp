// The TCP server against awkward peers on 127.0.0.1: streams read in small pieces, a close or a reset in
// the middle of a message, a peer that never reads, a flood of connections, a port already taken, and no
// descriptor left behind once the sockets are gone.
#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/sockets.h"
#include "ov_test.h"

namespace {

constexpr uint32_t kLoopback = 0x7F000001;

using ovtest::Eventually;

// The count includes the "." and ".." entries and the descriptor opendir itself holds, so it means
// something only when compared with another count, where these cancel out.
int Open_descriptors() {
  int count = 0;
  DIR* folder = opendir("/proc/self/fd");
  while (folder && readdir(folder)) count++;
  if (folder) closedir(folder);
  return count;
}

// A listening server and one connected client whose connection sits in slot.
struct Pair {
  Pair() {
    // Port 0 lets the system pick a free one, which GetLocalPort then tells the client.
    server.Open(0);
    CAddress to{kLoopback, 1};
    client.Open(&to, server.GetLocalPort(), 0);
    // The client can finish connecting before Accept is called, because the system completes the
    // handshake for a listening socket; one thread is therefore enough.
    Eventually([&] { return client.Status() == 1; });
    Eventually([&] {
      server.Accept(slot);
      return server.status == 1;
    });
  }
  // Everything the slot receives in pieces of at most piece bytes until the peer's close (n 0, status 1) or
  // a failure; the last slot status.
  int Drain(std::string& got, uint32_t piece) {
    std::vector<char> buffer(piece);
    int status = 0;
    Eventually([&] {
      for (;;) {
        uint32_t n = piece;
        server.Receive(buffer.data(), n, int(slot));
        status = server.ConnStatus(int(slot));
        got.append(buffer.data(), n);
        // Status 13 returns false, so Eventually calls again for more; a close or any other status
        // ends the drain.
        if (status != 1 || n == 0) return status != 13;
      }
    });
    return status;
  }
  CTCPServerSocket server;
  CTCPClientSocket client;
  unsigned slot = 999;
};

// Sends all bytes from the client, waiting out the would-blocks; false when a send fails.
bool Send_all(CTCPClientSocket& client, const std::string& bytes) {
  // Kept outside the lambda so that a retry goes on from the first unsent byte instead of
  // repeating the message.
  size_t sent = 0;
  return Eventually([&] {
    while (sent < bytes.size()) {
      uint32_t n = uint32_t(bytes.size() - sent);
      client.Send(bytes.data() + sent, n);
      if (client.status != 1) return false;
      sent += n;
    }
    return true;
  });
}

TEST(TCPPeers, AStreamReadInSmallPiecesThenAClosedHalfMessage) {
  Pair pair;
  std::string message;
  for (int i = 0; i < 300000; i++) message += char('a' + i % 26);
  // Nothing reads until Drain runs on this same thread, so the whole message has to fit in the
  // socket buffers of the two ends. A much longer one would stall here.
  ASSERT_TRUE(Send_all(pair.client, message));
  ASSERT_TRUE(Send_all(pair.client, "half a mess"));
  pair.client.Close();  // mid-message
  std::string got;
  EXPECT_EQ(pair.Drain(got, 7), 1);
  EXPECT_TRUE(got == message + "half a mess") << got.size();
  char byte;
  uint32_t n = 1;
  pair.server.Receive(&byte, n, int(pair.slot));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(pair.server.ConnStatus(int(pair.slot)), 1) << "the close reads as 0 bytes again";
  // The first send after the close may still succeed, as the system only learns from the peer's
  // answer that nobody is there; hence the retries.
  EXPECT_TRUE(Eventually([&] {
    uint32_t k = 4;
    pair.server.Send("late", k, int(pair.slot));
    return pair.server.ConnStatus(int(pair.slot)) == 5;
  })) << "sending to a closed peer fails without a signal";
  // The failure belongs to the slot and is told by ConnStatus; the server's own status stays good.
  EXPECT_EQ(pair.server.status, 1);
}

TEST(TCPPeers, AResetPeerFailsTheReceive) {
  Pair pair;
  ASSERT_TRUE(Send_all(pair.client, "part"));
  // Lingering on with a time of zero makes close send a reset instead of an orderly end.
  linger reset = {1, 0};
  setsockopt(pair.client.descriptor, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  pair.client.Close();
  std::string got;
  // What was received is not checked, because the reset may overtake "part".
  EXPECT_EQ(pair.Drain(got, 64), 6);
  char buffer[8];
  uint32_t n = sizeof buffer;
  pair.server.Receive(buffer, n, int(pair.slot));
  EXPECT_EQ(n, 0u);
  pair.server.Close(int(pair.slot));
  EXPECT_EQ(pair.server.ConnStatus(int(pair.slot)), 4);
}

TEST(TCPPeers, APeerThatNeverReadsMakesSendsWouldBlock) {
  Pair pair;
  std::string chunk(65536, 'x');
  uint64_t sent = 0;
  int status = 1;
  // The bound stops the loop after about 655 MB should the sends never block.
  for (int i = 0; i < 10000 && status == 1; i++) {
    uint32_t n = uint32_t(chunk.size());
    pair.server.Send(chunk.data(), n, int(pair.slot));
    status = pair.server.ConnStatus(int(pair.slot));
    // A good send takes at least one byte and a blocked one none, so adding up n stays exact when
    // only part of a chunk is taken.
    EXPECT_EQ(status == 1 ? n > 0 : n == 0, true) << i;
    sent += n;
  }
  EXPECT_EQ(status, 14);
  EXPECT_EQ(pair.server.status, 1);
  uint64_t received = 0;
  char buffer[65536];
  Eventually([&] {
    for (;;) {
      uint32_t n = sizeof buffer;
      pair.client.Receive(buffer, n);
      if (pair.client.status != 1 || n == 0) break;
      received += n;
    }
    return received == sent;
  });
  EXPECT_EQ(received, sent) << "every counted byte arrives";
}

TEST(TCPPeers, AFloodFillsTheSlotsAndLeavesNoDescriptorBehind) {
  int before = Open_descriptors();
  {
    auto server = std::make_unique<CTCPServerSocket>();
    server->Open(0);
    CAddress to{kLoopback, 1};
    std::vector<std::unique_ptr<CTCPClientSocket>> clients;
    unsigned slot = 0;
    int accepted = 0;
    for (int i = 0; i < 200; i++) {
      clients.push_back(std::make_unique<CTCPClientSocket>());
      clients.back()->Open(&to, server->GetLocalPort(), 0);
      // A new connection may not be ready for Accept at once. Status 16 is retried, while 15, for
      // full slots, leaves the loop like success does.
      for (int tries = 0; tries < 20; tries++) {
        server->Accept(slot);
        if (server->status == 1) accepted++;
        if (server->status != 16) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    EXPECT_EQ(accepted, CTCPServerSocket::kSlots);
    EXPECT_EQ(server->status, 15);
    server->CloseAll();
    for (const ConnectionSlot& open : server->slots) EXPECT_EQ(open.descriptor, -1);
    server->Open(0);
    EXPECT_EQ(server->status, 1) << "opened again after CloseAll";
    // Neither the reopened server nor the clients are closed first, so their destructors must give
    // the descriptors back before the count below.
    server.reset();
    clients.clear();
  }
  EXPECT_EQ(Open_descriptors(), before);
}

TEST(TCPPeers, APortAlreadyListenedOnIsRefusedWithoutALeak) {
  CTCPServerSocket first;
  first.Open(0);
  ASSERT_EQ(first.status, 1);
  // Taken after first has opened, so its descriptor is in both counts.
  int before = Open_descriptors();
  CTCPServerSocket second;
  second.Open(first.GetLocalPort());
  EXPECT_EQ(second.status, 3);
  EXPECT_EQ(second.descriptor, -1);
  EXPECT_EQ(Open_descriptors(), before);
  CTCPClientSocket client;
  CAddress to{kLoopback, 1};
  // Remote port 1 is never reached: taking the local port fails first.
  client.Open(&to, 1, first.GetLocalPort());
  EXPECT_EQ(client.status, 3) << "the local port is taken";
  EXPECT_EQ(client.descriptor, -1);
  EXPECT_EQ(Open_descriptors(), before);
}

}  // namespace
