// The network natives on 127.0.0.1: a TCP echo through the server and client natives, send and receive
// counts, a connect still under way, UDP senders, address texts, the plug-in's socket policy, objects without
// their engine object, and pause_applet with a stop of the host.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <functional>
#include <thread>

#include "host/download_manager.h"
#include "host/host_stop.h"
#include "host/sockets.h"
#include "natives/data_packer.h"
#include "natives/exec_native_network.h"
#include "natives/exec_native_packer.h"
#include "interpreter/native_object.h"
#include "natives/network_objects.h"
#include "resource_natives_support.h"

namespace {

using namespace resourcetest;
using Clock = std::chrono::steady_clock;

// Exercises the socket, address, packer and pause natives against real sockets on the loopback
// interface. An applet object keeps its status in field 3, and calling a native is what brings
// that status up to date, so tests make a call first and read the status afterwards. Because
// connections and data arrive in their own time, such steps are polled with Eventually. Packers
// carry the bytes in both directions. A second fixture builds on the first for the server's
// connection slots.
enum network_row : int32_t {
  kAddressNew = 152, kAddressFree = 153, kHostByName = 154, kIpString = 156, kBroadcast = 158,
  kClientNew = 159, kClientFree = 160, kClientOpen = 161, kClientClose = 162, kClientRemoteAddress = 163,
  kClientRemotePort = 164, kClientLocalPort = 165, kClientSend = 166, kClientReceive = 167,
  kServerNew = 168, kServerFree = 169, kServerOpen = 170, kServerClose = 171, kServerCloseAll = 172,
  kServerAccept = 173, kServerRemoteAddress = 174, kServerRemotePort = 175, kServerLocalPort = 176,
  kServerSend = 177, kServerReceive = 178, kServerCloseServer = 179, kServerDetach = 180,
  kUdpNew = 181, kUdpOpen = 183, kUdpLocalPort = 185, kUdpSend = 186, kUdpReceive = 187, kPause = 191,
  kPackerNew = 130, kPackBytes = 134,
};

// Polls until the condition holds, for at most five seconds.
using ovtest::Eventually;

class NetworkNatives : public ResourceNativesTest {
 protected:
  void TearDown() override {
    // The flag is global, so it is put back here, where it is reached even when a failed ASSERT
    // leaves the test early.
    g_IsPlugin = false;
    ResourceNativesTest::TearDown();
  }

  // Tests also write unlikely values such as 77 or 55 into this field, to show that a native left
  // it alone.
  static int32_t Status(int32_t object) { return Get_memref_integer(object, 3); }
  static int32_t Made(int32_t row) {
    // The applet object comes first; the row then attaches the engine object to it.
    int32_t object = New_object();
    Call(row, {Object(object)});
    return object;
  }
  // An address object holding 127.0.0.1.
  int32_t Loopback() {
    int32_t address = Made(kAddressNew);
    Call(kHostByName, {Object(address), Handle(Text("127.0.0.1"))});
    return address;
  }
  // A packer holding the bytes.
  int32_t Packer(const std::string& bytes) {
    int32_t packer = New_object();
    Call(kPackerNew, {Object(packer), Integer(1)});
    // The bytes go straight into the engine's packer, so the network tests need no packing native
    // for their input.
    CDataPacker* p = Get_data_packer(packer);
    p->PackBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
    return packer;
  }
  // Takes the packer's size as the length, so zero bytes inside the data are kept.
  static std::string Bytes(int32_t packer) {
    CDataPacker* p = Get_data_packer(packer);
    return std::string(reinterpret_cast<const char*>(p->buffer), p->size);
  }
  static std::string Text_result(int32_t row, int32_t object) {
    Call(row, {Object(object)});
    int32_t text = Pop_handle_operand();
    std::string out;
    Get_string(&out, text);
    return out;
  }
  // A server listening on an ephemeral port, and that port.
  int32_t Server(int32_t* port) {
    int32_t server = Made(kServerNew);
    // Port 0 lets the system pick a free port, which is then asked for, so tests do not collide
    // over a fixed number.
    Call(kServerOpen, {Object(server), Integer(0)});
    *port = Integer_of(kServerLocalPort, {Object(server)});
    return server;
  }
  int32_t Client(int32_t port) {
    int32_t client = Made(kClientNew);
    // The connect may still be under way when this returns; a caller that needs the connection has
    // to wait for it.
    Call(kClientOpen, {Object(client), Object(Loopback()), Integer(port), Integer(0)});
    return client;
  }
};

TEST_F(NetworkNatives, AddressesAndTheirTexts) {
  int32_t address = Made(kAddressNew);
  EXPECT_EQ(Status(address), 1);
  EXPECT_EQ(Text_result(kIpString, address), "0.0.0.0");
  Call(kBroadcast, {Object(address)});
  EXPECT_EQ(Text_result(kIpString, address), "255.255.255.255");
  EXPECT_EQ(Text_result(kIpString, Loopback()), "127.0.0.1");
  Call(kAddressFree, {Object(address)});
  // A second free must do no harm: the object no longer has an address to give up.
  Call(kAddressFree, {Object(address)});
  Set_memref_integer(address, 3, 77);
  Call(kIpString, {Object(address)});
  EXPECT_EQ(Pop_handle_operand(), 0) << "no address: nil";
  Call(kBroadcast, {Object(address)});
  EXPECT_EQ(Status(address), 77) << "the status is untouched";
}

TEST_F(NetworkNatives, ATcpEchoWithItsCounts) {
  int32_t port = 0;
  int32_t server = Server(&port);
  EXPECT_EQ(Status(server), 1);
  int32_t client = Client(port);
  // The remote port is asked for first because that call refreshes the status read after it.
  ASSERT_TRUE(Eventually([&] { return Integer_of(kClientRemotePort, {Object(client)}) == port && Status(client) == 1; }));
  int32_t slot = -1;
  ASSERT_TRUE(Eventually([&] {
    slot = Integer_of(kServerAccept, {Object(server)});
    // The answer 0 is a valid slot but also what accept gives without a connection, so the status
    // decides whether the slot counts.
    return Status(server) == 1;
  }));
  EXPECT_EQ(slot, 0);
  // Both ends must name the same port: the server's remote one is the client's local one.
  EXPECT_EQ(Integer_of(kServerRemotePort, {Object(server), Integer(slot)}), Integer_of(kClientLocalPort, {Object(client)}));

  int32_t four = Packer("ping");
  Get_data_packer(four)->SetIndex(2);  // sends start at the first byte whatever the index
  // A count of 0 sends the whole packer, 10 is cut to the 4 bytes there are, and 2 sends "pi".
  // Together that makes the ten bytes "pingpingpi".
  EXPECT_EQ(Integer_of(kClientSend, {Object(client), Object(four), Integer(0)}), 4);
  EXPECT_EQ(Integer_of(kClientSend, {Object(client), Object(four), Integer(10)}), 4);
  EXPECT_EQ(Integer_of(kClientSend, {Object(client), Object(four), Integer(2)}), 2);
  int32_t received = Packer("");
  std::string got;
  ASSERT_TRUE(Eventually([&] {
    Integer_of(kServerReceive, {Object(server), Object(received), Integer(slot), Integer(100)});
    // TCP may deliver the three sends in pieces or joined, and a receive replaces what the packer
    // held, so the pieces are gathered here.
    got += Bytes(received);
    return got.size() >= 10;
  }));
  EXPECT_EQ(got, "pingpingpi");

  int32_t thirty = Packer(std::string(30, 'e'));
  // A negative send count means the whole packer, just as 0 does.
  EXPECT_EQ(Integer_of(kServerSend, {Object(server), Object(thirty), Integer(slot), Integer(-1)}), 30);
  int32_t echo = Packer("old bytes");
  int32_t n = 0;
  // The count is kept from the try that succeeds, since a further receive would find the data
  // gone.
  ASSERT_TRUE(Eventually([&] { return (n = Integer_of(kClientReceive, {Object(client), Object(echo), Integer(100)})) > 0; }));
  EXPECT_EQ(n, 30);
  EXPECT_EQ(Bytes(echo), std::string(30, 'e'));
  // With nothing waiting, the packer is emptied and not left with the earlier bytes; status 13
  // marks this case.
  EXPECT_EQ(Integer_of(kClientReceive, {Object(client), Object(echo), Integer(100)}), 0);
  EXPECT_EQ(Get_data_packer(echo)->size, 0u);
  EXPECT_EQ(Status(client), 13) << "nothing to receive";
  EXPECT_EQ(Integer_of(kClientReceive, {Object(client), Object(echo), Integer(-4)}), 0) << "a negative count is 0";

  int32_t remote = Made(kAddressNew);
  Call(kClientRemoteAddress, {Object(client), Object(remote)});
  EXPECT_EQ(Text_result(kIpString, remote), "127.0.0.1");
  Call(kClientClose, {Object(client)});
  EXPECT_EQ(Status(client), 4);
}

TEST_F(NetworkNatives, AConnectUnderWayShows19Then1) {
  // A listener whose one-place queue is full drops the next connect's first packet.
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof local;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ASSERT_EQ(listen(listener, 0), 0);
  timeval patience = {5, 0};  // accept gives up after this
  setsockopt(listener, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  // Binding to port 0 left the choice to the system; this fills in the real port, which the filler
  // and the client then connect to.
  getsockname(listener, reinterpret_cast<sockaddr*>(&local), &size);
  int filler = socket(AF_INET, SOCK_STREAM, 0);
  // This connection is left unaccepted so that it takes up the queue's place.
  ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  int32_t client = Client(ntohs(local.sin_port));
  EXPECT_EQ(Status(client), 19);
  // Accepting the filler frees its place, and the system's own retry then completes the client's
  // connect.
  close(accept(listener, nullptr, nullptr));  // room for the retried connect
  int connected = accept(listener, nullptr, nullptr);
  EXPECT_GE(connected, 0) << "the connect is made";
  // The answer does not matter here; the call makes the object notice that its connect is done,
  // which moves the status from 19 to 1.
  Integer_of(kClientLocalPort, {Object(client)});
  EXPECT_EQ(Status(client), 1);
  close(connected);
  close(filler);
  close(listener);
}

TEST_F(NetworkNatives, UdpReceiveGivesTheSender) {
  int32_t sender = Made(kUdpNew);
  int32_t receiver = Made(kUdpNew);
  EXPECT_EQ(Status(sender), 2);
  Call(kUdpOpen, {Object(sender), Integer(0)});
  Call(kUdpOpen, {Object(receiver), Integer(0)});
  int32_t sender_port = Integer_of(kUdpLocalPort, {Object(sender)});
  int32_t receiver_port = Integer_of(kUdpLocalPort, {Object(receiver)});
  // Adding 0x10000 leaves the low 16 bits of the port unchanged, so the datagram still reaches the
  // receiver. The count of 4 cuts "datagram" to "data".
  Call(kUdpSend, {Object(sender), Object(Packer("datagram")), Object(Loopback()), Integer(receiver_port + 0x10000),
                  Integer(4)});
  EXPECT_EQ(Status(sender), 1);
  int32_t from = Made(kAddressNew);
  int32_t packer = Packer("");
  int32_t n = 0, from_port = 0;
  ASSERT_TRUE(Eventually([&] {
    // The native hands back two things: the byte count on the operand stack and the sender's port
    // in local 5, after the four arguments. The callback picks up the port.
    Call(kUdpReceive, {Object(receiver), Object(packer), Object(from), Integer(100)}, 1,
         [&] { from_port = Get_local_integer(5); });
    n = Pop_integer_operand();
    return n > 0;
  }));
  EXPECT_EQ(n, 4) << "the port's high bits are dropped and 4 of 8 bytes are sent";
  EXPECT_EQ(Bytes(packer), "data");
  EXPECT_EQ(from_port, sender_port);
  EXPECT_EQ(Text_result(kIpString, from), "127.0.0.1");
}

TEST_F(NetworkNatives, UdpReceiveOfNoBytesTakesNoDatagramAndAnEmptyOneHasASender) {
  int32_t sender = Made(kUdpNew);
  int32_t receiver = Made(kUdpNew);
  Call(kUdpOpen, {Object(sender), Integer(0)});
  Call(kUdpOpen, {Object(receiver), Integer(0)});
  int32_t sender_port = Integer_of(kUdpLocalPort, {Object(sender)});
  int32_t receiver_port = Integer_of(kUdpLocalPort, {Object(receiver)});
  int32_t from = Made(kAddressNew);
  int32_t packer = Packer("");
  // The count, then the pushed count and the sender's port.
  auto receive = [&](int32_t count, int32_t* from_port) {
    Call(kUdpReceive, {Object(receiver), Object(packer), Object(from), Integer(count)}, 1,
         [&] { *from_port = Get_local_integer(5); });
    return Pop_integer_operand();
  };
  Call(kUdpSend, {Object(sender), Object(Packer("first")), Object(Loopback()), Integer(receiver_port), Integer(0)});
  // Starts at -1 so that the 0 expected below must have been written by the native.
  int32_t from_port = -1;
  // Gives the datagram time to arrive; otherwise a receive of 0 bytes would prove nothing about
  // leaving it in place.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(receive(0, &from_port), 0);
  EXPECT_EQ(from_port, 0);
  ASSERT_TRUE(Eventually([&] { return receive(100, &from_port) > 0; })) << "the datagram still waits";
  EXPECT_EQ(Bytes(packer), "first");

  Call(kUdpSend, {Object(sender), Object(Packer("")), Object(Loopback()), Integer(receiver_port), Integer(0)});
  EXPECT_EQ(Status(sender), 1);
  // Cleared, because the port from the first datagram would otherwise satisfy the last check.
  from_port = 0;
  // An empty datagram also gives a count of 0, so the status has to tell its arrival from nothing
  // having come.
  ASSERT_TRUE(Eventually([&] {
    receive(100, &from_port);
    return Status(receiver) == 1;
  }));
  EXPECT_EQ(Get_data_packer(packer)->size, 0u);
  EXPECT_EQ(from_port, sender_port) << "an empty datagram still names its sender";
}

TEST_F(NetworkNatives, AReceiveCountBeyondThePackerCapEndsTheRunAndTakesNoBytes) {
  int32_t port = 0;
  int32_t server = Server(&port);
  int32_t client = Client(port);
  int32_t slot = -1;
  ASSERT_TRUE(Eventually([&] {
    slot = Integer_of(kServerAccept, {Object(server)});
    return Status(server) == 1;
  }));
  Integer_of(kServerSend, {Object(server), Object(Packer("waiting")), Integer(slot), Integer(0)});
  // Lets the seven bytes reach the client, so that there is something the refused receive could
  // have taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  int32_t packer = Packer("keep");
  // Earlier alerts are dropped so that the last one belongs to this run.
  ovtest::Clear_alerts();
  ovtest::ExitReport report = ovtest::Run_to_exit([&] {
    Call(kClientReceive, {Object(client), Object(packer), Integer(INT32_MAX)});
  });
  // The run ended inside the call, which left its frame open.
  Pop_stack_frame();
  EXPECT_NE(report.status, INT_MIN);
  ASSERT_FALSE(ovtest::Alerts().empty());
  EXPECT_NE(ovtest::Alerts().back().title.find("Out of Memory"), std::string::npos);
  // The failure comes before the packer is changed, so its old bytes are still there.
  EXPECT_EQ(Bytes(packer), "keep");
  ASSERT_TRUE(
      Eventually([&] { return Integer_of(kClientReceive, {Object(client), Object(packer), Integer(100)}) > 0; }));
  EXPECT_EQ(Bytes(packer), "waiting") << "nothing was read into a buffer too small";
}

TEST_F(NetworkNatives, ThePluginOpensSocketsOnlyWhenTheSettingAllowsIt) {
  const char* old = std::getenv("HOME");
  // Copied because setenv may invalidate the text that getenv returned; the old pointer serves
  // later just to tell whether HOME was set.
  std::string old_home = old ? old : "";
  ovtest::TempDir home;
  // An empty home directory holds no settings file, so the first three opens meet the default,
  // which is to refuse with status 3.
  setenv("HOME", home.path().c_str(), 1);
  g_IsPlugin = true;
  int32_t udp = Made(kUdpNew);
  int32_t server = Made(kServerNew);
  int32_t client = Made(kClientNew);
  Call(kUdpOpen, {Object(udp), Integer(0)});
  Call(kServerOpen, {Object(server), Integer(0)});
  Call(kClientOpen, {Object(client), Object(Loopback()), Integer(9), Integer(0)});
  EXPECT_EQ(Status(udp), 3);
  EXPECT_EQ(Status(server), 3);
  EXPECT_EQ(Status(client), 3);
  mkdir((home / ".orvantium").c_str(), 0700);
  ovtest::Write_file(home / ".orvantium/OVRegistry.dat", std::string(kAllowAppletSocketsSetting) + "=TRUE\n");
  // The same object is opened again after its refusal, which shows that the setting is looked up
  // at the open and not remembered.
  Call(kUdpOpen, {Object(udp), Integer(0)});
  EXPECT_EQ(Status(udp), 1);
  // A HOME that was not set is removed again, which differs from setting it to an empty text.
  if (old)
    setenv("HOME", old_home.c_str(), 1);
  else
    unsetenv("HOME");
}

TEST_F(NetworkNatives, SocketsWithoutTheirEngineObject) {
  int32_t client = Made(kClientNew);
  Call(kClientFree, {Object(client)});
  // After the free, the natives below find no engine object: they answer 0 and leave both this
  // status and the packer as they were.
  Set_memref_integer(client, 3, 55);
  int32_t packer = Packer("abcd");
  EXPECT_EQ(Integer_of(kClientSend, {Object(client), Object(packer), Integer(0)}), 0);
  EXPECT_EQ(Integer_of(kClientReceive, {Object(client), Object(packer), Integer(10)}), 0);
  EXPECT_EQ(Bytes(packer), "abcd") << "the packer is untouched";
  EXPECT_EQ(Integer_of(kClientLocalPort, {Object(client)}), 0);
  Call(kClientOpen, {Object(client), Object(Loopback()), Integer(9), Integer(0)});
  EXPECT_EQ(Status(client), 55);
  // Field 2 ties the applet object to its engine object. A number that matches no socket ends the
  // run, unlike a freed object, which is quietly passed over.
  Set_memref_integer(client, 2, 4711);
  runtimetest::Expect_applet_error([&] { Call(kClientClose, {Object(client)}); },
                                   "Tried to use a TCP client socket that does not exist.");
}

TEST_F(NetworkNatives, PauseReturnsAtOnceForNoTime) {
  // Zero and negative times must not wait at all; INT32_MIN would show a negative time being taken
  // for a huge one.
  for (int32_t ms : {0, -5, INT32_MIN}) {
    auto start = Clock::now();
    Call(kPause, {Integer(ms)});
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50)) << ms;
  }
  auto start = Clock::now();
  Call(kPause, {Integer(30)});
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
}

// Runs on a second thread but uses the frame and the local that the test prepared before starting
// it.
void* Pause_long(void*) {
  Exec_native_method(kPause);
  return nullptr;
}

TEST_F(NetworkNatives, AStopDuringAPauseEndsTheRunSoon) {
  Open_native_frame(1);
  // The pause would last 100 seconds, so ending within two seconds of the stop cannot be its
  // normal end.
  Set_local_integer(1, 100000);
  pthread_t engine;
  ASSERT_EQ(pthread_create(&engine, nullptr, Pause_long, nullptr), 0);
  // Gives the thread time to get into the pause before the stop is asked for.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  auto stop = Clock::now();
  OVHostStop();
  ASSERT_EQ(pthread_join(engine, nullptr), 0);
  EXPECT_LT(Clock::now() - stop, std::chrono::seconds(2));
  // The frame was opened here, so it is popped here, once the join has shown that the other thread
  // no longer uses it.
  Pop_stack_frame();
}

// The TCP server natives with awkward arguments: ports beyond 16 bits, slots far outside 0..127, a nil
// address, detaching into open, freed and fresh clients, and the listening socket closed while its
// connections live on.
class TcpServerNatives : public NetworkNatives {
 protected:
  // A client connected to the server's port and the slot its connection was accepted into.
  int32_t Connected(int32_t server, int32_t* slot) {
    int32_t port = Integer_of(kServerLocalPort, {Object(server)});
    int32_t client = Made(kClientNew);
    Call(kClientOpen, {Object(client), Object(Loopback()), Integer(port), Integer(0)});
    // Accept is repeated until the status says it took a connection, and the slot of that last try
    // is what the caller gets.
    Eventually([&] {
      *slot = Integer_of(kServerAccept, {Object(server)});
      return Status(server) == 1;
    });
    return client;
  }
};

TEST_F(TcpServerNatives, APortBeyondSixteenBitsListensOnItsLowBits) {
  // The probe finds a port that is free and closes it again, so that the server below can take
  // that very number.
  CTCPServerSocket probe;
  probe.Open(0);
  int32_t free_port = probe.GetLocalPort();
  probe.Close();
  int32_t server = Made(kServerNew);
  Call(kServerOpen, {Object(server), Integer(free_port + 0x30000)});
  ASSERT_EQ(Status(server), 1);
  EXPECT_EQ(Integer_of(kServerLocalPort, {Object(server)}), free_port);
  int32_t other = Made(kServerNew);
  // Taking 0x10000 away makes the number negative but keeps its low 16 bits: 50000 would become
  // -15536, which still names port 50000.
  Call(kServerOpen, {Object(other), Integer(free_port - 0x10000)});
  EXPECT_EQ(Status(other), 3) << "the same port, taken";
}

TEST_F(TcpServerNatives, SlotsFarOutsideTheRangeAreBadSlots) {
  int32_t server = Made(kServerNew);
  Call(kServerOpen, {Object(server), Integer(0)});
  int32_t slot = -1;
  int32_t client = Connected(server, &slot);
  ASSERT_EQ(slot, 0);
  int32_t packer = Packer("abc");
  int32_t into = Packer("");
  int32_t address = Loopback();
  // The values just outside 0 to 127 and the two extremes of the integer, which would reach far
  // out of the table if used as an index.
  for (int32_t bad : {-1, 128, INT32_MIN, INT32_MAX}) {
    Call(kServerClose, {Object(server), Integer(bad)});
    EXPECT_EQ(Status(server), 18) << bad;
    EXPECT_EQ(Integer_of(kServerSend, {Object(server), Object(packer), Integer(bad), Integer(0)}), 0) << bad;
    EXPECT_EQ(Status(server), 18) << bad;
    EXPECT_EQ(Integer_of(kServerReceive, {Object(server), Object(into), Integer(bad), Integer(8)}), 0) << bad;
    EXPECT_EQ(Status(server), 18) << bad;
    EXPECT_EQ(Integer_of(kServerRemotePort, {Object(server), Integer(bad)}), 0) << bad;
    Call(kServerRemoteAddress, {Object(server), Object(address), Integer(bad)});
    EXPECT_EQ(Status(server), 18) << bad;
    EXPECT_EQ(Get_address_object(address)->address, 0u) << bad;
    Get_address_object(address)->address = 0x7F000001;
  }
  Call(kServerRemoteAddress, {Object(server), Object(0), Integer(slot)});
  EXPECT_EQ(Status(server), 1) << "a nil address is left alone";
  // Slot 5 is within range but holds no connection, and asking for its address also gives status
  // 18.
  Call(kServerRemoteAddress, {Object(server), Object(0), Integer(5)});
  EXPECT_EQ(Status(server), 18);
  // After the bad calls the real connection in slot 0 must still carry data.
  EXPECT_EQ(Integer_of(kServerSend, {Object(server), Object(packer), Integer(slot), Integer(0)}), 3);
  int32_t got = Packer("");
  ASSERT_TRUE(Eventually([&] { return Integer_of(kClientReceive, {Object(client), Object(got), Integer(8)}) > 0; }));
  EXPECT_EQ(Bytes(got), "abc");
}

TEST_F(TcpServerNatives, DetachIntoFreshOpenAndFreedClients) {
  int32_t server = Made(kServerNew);
  Call(kServerOpen, {Object(server), Integer(0)});
  int32_t slot = -1;
  // The peer's connection sits in slot 0, the one the detaches below try to move.
  int32_t peer = Connected(server, &slot);
  int32_t open = Connected(server, &slot);  // slot 1; open is itself connected
  ASSERT_EQ(slot, 1);
  Call(kServerDetach, {Object(server), Integer(0), Object(open)});
  EXPECT_EQ(Status(server), 18) << "an open client takes nothing";
  int32_t freed = Made(kClientNew);
  Call(kClientFree, {Object(freed)});
  Call(kServerDetach, {Object(server), Integer(0), Object(freed)});  // nothing happens
  int32_t fresh = Made(kClientNew);
  // The refused tries before this left slot 0 filled, so a fresh client can still take the
  // connection and becomes the server's end of it.
  Call(kServerDetach, {Object(server), Integer(0), Object(fresh)});
  EXPECT_EQ(Status(server), 1);
  Call(kServerDetach, {Object(server), Integer(0), Object(Made(kClientNew))});
  EXPECT_EQ(Status(server), 18) << "the slot is empty now";
  // Sent through the new owner, the bytes arrive at the peer, so it is the live connection that
  // moved.
  EXPECT_EQ(Integer_of(kClientSend, {Object(fresh), Object(Packer("moved")), Integer(0)}), 5);
  int32_t got = Packer("");
  ASSERT_TRUE(Eventually([&] { return Integer_of(kClientReceive, {Object(peer), Object(got), Integer(8)}) > 0; }));
  EXPECT_EQ(Bytes(got), "moved");
  // The server is freed while the moved connection is in use; that must not close it, since it now
  // belongs to the client object.
  Call(kServerFree, {Object(server)});
  EXPECT_EQ(Integer_of(kClientSend, {Object(fresh), Object(Packer("still")), Integer(0)}), 5)
      << "the detached connection outlives its server";
}

TEST_F(TcpServerNatives, ClosingTheListenerKeepsTheConnections) {
  int32_t server = Made(kServerNew);
  Call(kServerOpen, {Object(server), Integer(0)});
  int32_t slot = -1;
  int32_t client = Connected(server, &slot);
  Call(kServerCloseServer, {Object(server)});
  EXPECT_EQ(Status(server), 4);
  // With no listener there is nothing to accept: the answer is 0, and the status stays 4 and does
  // not turn to 1.
  EXPECT_EQ(Integer_of(kServerAccept, {Object(server)}), 0);
  EXPECT_EQ(Status(server), 4);
  EXPECT_EQ(Integer_of(kServerLocalPort, {Object(server)}), 0);
  EXPECT_EQ(Integer_of(kServerSend, {Object(server), Object(Packer("kept")), Integer(slot), Integer(0)}), 4);
  int32_t got = Packer("");
  ASSERT_TRUE(Eventually([&] { return Integer_of(kClientReceive, {Object(client), Object(got), Integer(8)}) > 0; }));
  EXPECT_EQ(Bytes(got), "kept");
  // Closes the accepted connections, which closing the listener had left open.
  Call(kServerCloseAll, {Object(server)});
  EXPECT_EQ(Status(server), 1);
  EXPECT_EQ(Integer_of(kServerReceive, {Object(server), Object(got), Integer(slot), Integer(8)}), 0);
  EXPECT_EQ(Status(server), 1) << "a closed slot in range receives nothing with status 1";
  // A close by the other side reads as 0 bytes with status 1, whereas a live connection with
  // nothing waiting gives status 13.
  ASSERT_TRUE(Eventually([&] {
    int32_t n = Integer_of(kClientReceive, {Object(client), Object(got), Integer(8)});
    return n == 0 && Status(client) == 1;
  })) << "the peer sees the close";
  Call(kServerOpen, {Object(server), Integer(0)});
  EXPECT_EQ(Status(server), 1) << "opened again";
}

}  // namespace
