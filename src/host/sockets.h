// IPv4 addresses and non-blocking sockets: a TCP client, a TCP server with 128 connection slots and a UDP
// socket. No operation waits for the network; each leaves a status code in its object (the table below),
// which the applet reads by polling. Addresses and ports are kept in host byte order. Engine thread only.
#pragma once

#include <cstdint>
#include <string>

// Status codes of addresses and sockets; 7, 8 and 9 are not used.
namespace OVNetStatus {
enum e {
  kOk = 1,               // success; a new address
  kNew = 2,              // constructed, never opened; a server slot at construction
  kOpenFailed = 3,       // open failed or already open; the client of a failed Detach
  kClosed = 4,           // closed; a closed slot
  kSendFailed = 5,       // send failed, or not open
  kReceiveFailed = 6,    // receive failed, or not open
  kNoHostName = 10,      // the local host name cannot be read
  kNoLocalPort = 11,     // the local port cannot be read
  kLookupFailed = 12,    // a host lookup failed
  kNothingToReceive = 13,  // receive would block
  kCannotSendNow = 14,   // send would block
  kSlotsFull = 15,       // all 128 connection slots are in use
  kNoConnection = 16,    // no connection is waiting
  kAcceptFailed = 17,    // accept failed, or the connection cannot be made non-blocking
  kBadSlot = 18,         // slot index outside 0..127, or the slot is not open
  kConnecting = 19,      // a non-blocking connect is under way
  kConnectFailed = 20,   // the connection attempt failed
  kJoinFailed = 21,      // joining a multicast group failed
  kLeaveFailed = 22,     // leaving a multicast group failed
  kTtlFailed = 23,       // setting the multicast time-to-live failed
};
}

// The host-name lookups, replaceable by tests.
struct HostResolver {
  // The first IPv4 address of the name (host order); false when there is none.
  bool (*by_name)(const char* name, uint32_t* address);
  // The name of the address (host order); false when there is none.
  bool (*by_address)(uint32_t address, std::string* name);
};

// The resolver in use; null restores getaddrinfo/getnameinfo.
void Set_host_resolver(const HostResolver* resolver);

// The value in big-endian byte order.
uint32_t htobl(uint32_t value);

class CAddress {
 public:
  // 255.255.255.255.
  void GetBroadcast();
  // The host's first IPv4 address, else address 0 and status 12.
  void GetHostByName(const char* name);
  // The address of the local host's name; status 10 when the name cannot be read.
  void GetLocalIPAddress();
  // The address's host name into buffer (at most length - 1 characters and a zero); status 12 when none.
  void GetHostName(char* buffer, unsigned length);
  // The dotted form into buffer (at most length - 1 characters and a zero).
  void GetIPString(char* buffer, unsigned length);
  int Status() const { return status; }

  uint32_t address = 0;        // IPv4, host order
  int status = OVNetStatus::kOk;
};

class CSocket {
 public:
  virtual ~CSocket() = default;
  virtual int Status() { return status; }

  uint32_t remote_address = 0;  // host order
  uint16_t remote_port = 0;
  int descriptor = -1;          // -1 while closed
  int status = OVNetStatus::kNew;
};

class CTCPClientSocket : public CSocket {
 public:
  ~CTCPClientSocket() override;
  // Starts a non-blocking connect from the local port (0: any); 19 on the way, 3 on failure or when open.
  void Open(const CAddress* address, unsigned remote_port, unsigned local_port);
  // While connecting, finds without waiting whether the connect ended: 1 connected, 20 failed.
  int Status() override;
  void Close();
  // Sends up to n bytes; n becomes the count sent.
  void Send(const void* bytes, uint32_t& n);
  // Receives up to n bytes; n becomes the count (0 with status 1: the peer closed).
  void Receive(void* buffer, uint32_t& n);
  void GetRemoteIPAddress(CAddress& out);
  uint16_t GetRemotePort();
  uint16_t GetLocalPort();
};

// One accepted connection of a server.
struct ConnectionSlot {
  uint32_t remote_address = 0;  // host order
  uint16_t remote_port = 0;
  int descriptor = -1;          // -1 when free
  int status = OVNetStatus::kNew;
};

class CTCPServerSocket : public CSocket {
 public:
  static constexpr int kSlots = 128;
  ~CTCPServerSocket() override;
  // Listens on the port (0: any) with a backlog of 5.
  void Open(unsigned port);
  // Takes a waiting connection into the first free slot; slot is written only on success.
  void Accept(unsigned& slot);
  // Closes the listening socket only.
  void Close();
  void Close(int slot);
  void CloseAll();
  // Moves an open slot's connection into a closed client.
  void Detach(int slot, CTCPClientSocket& client);
  void GetRemoteIPAddress(CAddress* out, int slot);
  uint16_t GetRemotePort(int slot);
  uint16_t GetLocalPort();
  void Send(const void* bytes, uint32_t& n, int slot);
  void Receive(void* buffer, uint32_t& n, int slot);
  int ConnStatus(int slot);

  ConnectionSlot slots[kSlots];

 private:
  // The open slot at index, else null (setting status 18 for a bad index).
  ConnectionSlot* Valid_slot(int slot);
};

class CUDPSocket : public CSocket {
 public:
  ~CUDPSocket() override;
  // Binds to the port (0: any) with broadcast allowed.
  void Open(unsigned port);
  void Close();
  // One datagram of n bytes to to:port.
  void Send(const void* bytes, uint32_t n, const CAddress* to, unsigned port);
  // One datagram of at most n bytes; n becomes its size, from and from_port its sender.
  void Receive(void* buffer, uint32_t& n, CAddress& from, uint16_t& from_port);
  void AddMembership(const CAddress& group);
  void DropMembership(const CAddress& group);
  void SetMulticastTTL(unsigned ttl);
  uint16_t GetLocalPort();
};

// A millisecond timer; differences are taken modulo 2^32, so they stay right across the clock's wrap.
class CTimer {
 public:
  explicit CTimer(uint32_t ms = 0) { SetTicks(ms); }
  // Makes the timer read ms now.
  void SetTicks(uint32_t ms);
  uint32_t GetTicks() const;
  static void SleepTicks(uint32_t ms);
  // The wall clock in milliseconds, in 32 bits.
  static uint32_t Now();

 private:
  uint32_t start_;  // the clock when the timer read 0
};
