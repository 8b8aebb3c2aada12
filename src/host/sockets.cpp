// The TCP client, TCP server and UDP sockets. Every socket is non-blocking; sends never raise SIGPIPE.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "host/sockets.h"

namespace {

// Wraps non-blocking IPv4 sockets whose methods leave their outcome in a status field for the
// caller to read. The helpers make the system calls and turn errno into status codes; the classes
// own the descriptors, with -1 meaning closed. A client starts connecting in Open and its caller
// repeats Status until the connect has ended. A server places each accepted connection in a slot
// with its own descriptor and status, and Detach can move one into a client object. Addresses and
// ports are held in host byte order and converted only at the system calls.
constexpr int kBacklog = 5;

// Takes host byte order, so 0x7F000001 is 127.0.0.1. The port must fit 16 bits, as the cast drops
// anything higher.
sockaddr_in Socket_address(uint32_t address, unsigned port) {
  sockaddr_in out = {};
  out.sin_family = AF_INET;
  out.sin_addr.s_addr = htonl(address);
  out.sin_port = htons(uint16_t(port));
  return out;
}

// Reads errno, so it must run straight after the failed call, before another call can change it.
// POSIX lets the two codes differ, hence both tests.
bool Would_block() { return errno == EAGAIN || errno == EWOULDBLOCK; }

bool Make_non_blocking(int descriptor) {
  // The current flags are read first so that setting O_NONBLOCK keeps the others.
  int flags = fcntl(descriptor, F_GETFL);
  return flags >= 0 && fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Port 0 lets the system choose a free port, which the GetLocalPort methods can then report.
bool Bind_any(int descriptor, unsigned port) {
  sockaddr_in local = Socket_address(INADDR_ANY, port);
  return bind(descriptor, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}

// Closes an open descriptor and marks it closed.
void Close_descriptor(int& descriptor) {
  // Marking the descriptor closed makes a repeated close harmless. A stale number could later
  // belong to some other open file, which a second close would then shut.
  if (descriptor != -1) close(descriptor);
  descriptor = -1;
}

// The port the descriptor is bound to; false when it cannot be read.
bool Local_port(int descriptor, uint16_t* port) {
  sockaddr_in local = {};
  socklen_t size = sizeof local;
  if (descriptor == -1 || getsockname(descriptor, reinterpret_cast<sockaddr*>(&local), &size) != 0) return false;
  *port = ntohs(local.sin_port);
  return true;
}

uint16_t Read_local_port(int descriptor, int& status) {
  uint16_t port = 0;
  status = Local_port(descriptor, &port) ? OVNetStatus::kOk : OVNetStatus::kNoLocalPort;
  return port;
}

// One send: n becomes the count sent; the status for success, would-block or failure.
int Send_once(int descriptor, const void* bytes, uint32_t& n) {
  // A stream may take only part of the bytes: if 600 of 1000 are accepted, n becomes 600 with kOk,
  // and the caller has to send the other 400 itself.
  ssize_t sent = send(descriptor, bytes, n, MSG_NOSIGNAL);
  if (sent >= 0) {
    n = uint32_t(sent);
    return OVNetStatus::kOk;
  }
  n = 0;
  return Would_block() ? OVNetStatus::kCannotSendNow : OVNetStatus::kSendFailed;
}

// On a TCP connection, kOk with n at 0 after asking for at least one byte means the peer has
// finished sending; having nothing to read yet is kNothingToReceive instead.
int Receive_once(int descriptor, void* buffer, uint32_t& n) {
  ssize_t got = recv(descriptor, buffer, n, 0);
  if (got >= 0) {
    n = uint32_t(got);
    return OVNetStatus::kOk;
  }
  n = 0;
  return Would_block() ? OVNetStatus::kNothingToReceive : OVNetStatus::kReceiveFailed;
}

// Whether a connect under way has ended, without waiting: 19 still connecting, 1 connected, 20 failed. A
// refused connect shows as writable, so the socket's pending error decides.
int Connect_state(int descriptor) {
  pollfd watched = {descriptor, POLLOUT, 0};
  int ready;
  do ready = poll(&watched, 1, 0);
  while (ready < 0 && errno == EINTR);  // a signal is no answer about the connect
  if (ready < 0) return OVNetStatus::kConnectFailed;
  if (watched.revents == 0) return OVNetStatus::kConnecting;
  int error = 0;
  socklen_t size = sizeof error;
  // Reading SO_ERROR also clears it, so a failure can be fetched only once. Status therefore
  // stores the answer and stops polling.
  if (getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
    return OVNetStatus::kConnectFailed;
  // An event without POLLOUT, such as a bare hang-up, counts as a failed connect even when no
  // error is pending.
  return (watched.revents & POLLOUT) ? OVNetStatus::kOk : OVNetStatus::kConnectFailed;
}

// Joins or leaves depending on the option, and the caller supplies the code for failure.
// INADDR_ANY leaves the choice of network interface to the system.
int Set_membership(int descriptor, int option, const CAddress& group, int failure) {
  ip_mreq request = {};
  request.imr_multiaddr.s_addr = htonl(group.address);
  request.imr_interface.s_addr = htonl(INADDR_ANY);
  return setsockopt(descriptor, IPPROTO_IP, option, &request, sizeof request) == 0 ? OVNetStatus::kOk : failure;
}

// Makes the socket's descriptor of the type; false with status 3 when it is open already or cannot be made.
bool New_descriptor(CSocket& opened, int type) {
  // An object that is already open keeps its descriptor and connection; only its status reports
  // the refusal. Close has to come before another Open.
  if (opened.descriptor == -1) {
    opened.descriptor = socket(AF_INET, type, 0);
    if (opened.descriptor != -1) return true;
  }
  opened.status = OVNetStatus::kOpenFailed;
  return false;
}

}  // namespace

CTCPClientSocket::~CTCPClientSocket() { Close(); }

void CTCPClientSocket::Open(const CAddress* address, unsigned remote, unsigned local_port) {
  if (!address) {
    status = OVNetStatus::kOpenFailed;
    return;
  }
  if (!New_descriptor(*this, SOCK_STREAM)) return;
  sockaddr_in peer = Socket_address(address->address, remote);
  // The order matters: non-blocking mode must be set before connect, so that connect returns
  // EINPROGRESS instead of waiting for the peer, and the local port must be bound before connect
  // would pick one.
  if (!Make_non_blocking(descriptor) || !Bind_any(descriptor, local_port) ||
      (connect(descriptor, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0 && errno != EINPROGRESS)) {
    Close_descriptor(descriptor);
    status = OVNetStatus::kOpenFailed;
    return;
  }
  remote_address = address->address;
  remote_port = uint16_t(remote);
  // Set even when connect succeeded at once; the next Status call then finds the socket writable
  // and reports it connected.
  status = OVNetStatus::kConnecting;
}

int CTCPClientSocket::Status() {
  // Polls only while the stored status is connecting. Otherwise the result is whatever the last
  // call on this object left there.
  if (status == OVNetStatus::kConnecting) status = Connect_state(descriptor);
  return status;
}

void CTCPClientSocket::Close() {
  Close_descriptor(descriptor);
  remote_address = 0;
  remote_port = 0;
  status = OVNetStatus::kClosed;
}

// On input n is the number of bytes offered, on return the number sent, which is 0 on a closed
// socket or a failure.
void CTCPClientSocket::Send(const void* bytes, uint32_t& n) {
  if (descriptor == -1) {
    n = 0;
    status = OVNetStatus::kSendFailed;
    return;
  }
  status = Send_once(descriptor, bytes, n);
}

void CTCPClientSocket::Receive(void* buffer, uint32_t& n) {
  if (descriptor == -1) {
    n = 0;
    status = OVNetStatus::kReceiveFailed;
    return;
  }
  status = Receive_once(descriptor, buffer, n);
}

void CTCPClientSocket::GetRemoteIPAddress(CAddress& out) {
  out.address = remote_address;
  out.status = OVNetStatus::kOk;
  status = OVNetStatus::kOk;
}

uint16_t CTCPClientSocket::GetRemotePort() {
  status = OVNetStatus::kOk;
  return remote_port;
}

uint16_t CTCPClientSocket::GetLocalPort() { return Read_local_port(descriptor, status); }

CTCPServerSocket::~CTCPServerSocket() { CloseAll(); }

void CTCPServerSocket::Open(unsigned port) {
  if (!New_descriptor(*this, SOCK_STREAM)) return;
  int on = 1;
  // The chain stops at its first failure. SO_REUSEADDR only helps when set before bind; it lets a
  // restarted server take its port again while old connections linger in TIME_WAIT.
  bool ready = setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
               Make_non_blocking(descriptor) && Bind_any(descriptor, port) && listen(descriptor, kBacklog) == 0;
  if (!ready) Close_descriptor(descriptor);
  status = ready ? OVNetStatus::kOk : OVNetStatus::kOpenFailed;
}

void CTCPServerSocket::Accept(unsigned& slot) {
  status = OVNetStatus::kOk;
  if (descriptor == -1) {
    status = OVNetStatus::kClosed;
    return;
  }
  // A free slot is found before accepting, so with all slots taken the connection stays in the
  // system's queue instead of being accepted with nowhere to go.
  int free_slot = 0;
  while (free_slot < kSlots && slots[free_slot].descriptor != -1) free_slot++;
  if (free_slot == kSlots) {
    status = OVNetStatus::kSlotsFull;
    return;
  }
  sockaddr_in peer = {};
  socklen_t size = sizeof peer;
  // On Linux an accepted socket does not inherit O_NONBLOCK from the listener, so it is requested
  // here.
  int connection = accept4(descriptor, reinterpret_cast<sockaddr*>(&peer), &size, SOCK_NONBLOCK);
  if (connection == -1) {
    status = Would_block() ? OVNetStatus::kNoConnection : OVNetStatus::kAcceptFailed;
    return;
  }
  slots[free_slot] = {ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port), connection, OVNetStatus::kOk};
  // The caller's slot is written only on success; after any other status it still holds its old
  // value.
  slot = unsigned(free_slot);
}

// Stops listening but leaves accepted connections open in their slots; CloseAll ends those too.
void CTCPServerSocket::Close() {
  Close_descriptor(descriptor);
  remote_address = 0;
  remote_port = 0;
  status = OVNetStatus::kClosed;
}

// Closing a slot that is already empty succeeds, which lets CloseAll run over all of them
// unchecked.
void CTCPServerSocket::Close(int slot) {
  if (slot < 0 || slot >= kSlots) {
    status = OVNetStatus::kBadSlot;
    return;
  }
  Close_descriptor(slots[slot].descriptor);
  slots[slot] = {0, 0, -1, OVNetStatus::kClosed};
  status = OVNetStatus::kOk;
}

void CTCPServerSocket::CloseAll() {
  Close();
  for (int slot = 0; slot < kSlots; slot++) Close(slot);
}

// Sets the server's status only on failure, so callers set kOk themselves once they have a slot.
ConnectionSlot* CTCPServerSocket::Valid_slot(int slot) {
  if (slot < 0 || slot >= kSlots || slots[slot].descriptor == -1) {
    status = OVNetStatus::kBadSlot;
    return nullptr;
  }
  return &slots[slot];
}

// Moves a connection out of its slot. The client must be closed beforehand, since overwriting an
// open descriptor would leak it; an open client keeps its connection but gets status kOpenFailed.
void CTCPServerSocket::Detach(int slot, CTCPClientSocket& client) {
  ConnectionSlot* open = client.descriptor == -1 ? Valid_slot(slot) : nullptr;
  if (!open) {
    status = OVNetStatus::kBadSlot;
    client.status = OVNetStatus::kOpenFailed;
    return;
  }
  status = OVNetStatus::kOk;
  // Ownership passes to the client, which closes the descriptor from now on. The slot is therefore
  // emptied without a close and can be reused by Accept.
  client.descriptor = open->descriptor;
  client.remote_address = open->remote_address;
  client.remote_port = open->remote_port;
  client.status = open->status;
  *open = {0, 0, -1, OVNetStatus::kClosed};
}

// A null out is accepted: the slot is still checked and the statuses still set.
void CTCPServerSocket::GetRemoteIPAddress(CAddress* out, int slot) {
  ConnectionSlot* open = Valid_slot(slot);
  if (!open) {
    if (out) *out = {0, OVNetStatus::kBadSlot};
    return;
  }
  open->status = OVNetStatus::kOk;
  status = OVNetStatus::kOk;
  if (out) *out = {open->remote_address, OVNetStatus::kOk};
}

uint16_t CTCPServerSocket::GetRemotePort(int slot) {
  ConnectionSlot* open = Valid_slot(slot);
  if (!open) return 0;
  open->status = OVNetStatus::kOk;
  status = OVNetStatus::kOk;
  return open->remote_port;
}

uint16_t CTCPServerSocket::GetLocalPort() {
  if (descriptor == -1) {
    status = OVNetStatus::kClosed;
    return 0;
  }
  return Read_local_port(descriptor, status);
}

// Two statuses are kept: the server's tells whether the slot was usable, the slot's how the send
// went. A full send buffer thus gives kOk on the server and kCannotSendNow on the slot.
void CTCPServerSocket::Send(const void* bytes, uint32_t& n, int slot) {
  status = OVNetStatus::kOk;
  if (slot < 0 || slot >= kSlots || slots[slot].descriptor == -1) {
    n = 0;
    if (slot >= 0 && slot < kSlots) slots[slot].status = OVNetStatus::kSendFailed;
    status = OVNetStatus::kBadSlot;
    return;
  }
  slots[slot].status = Send_once(slots[slot].descriptor, bytes, n);
}

void CTCPServerSocket::Receive(void* buffer, uint32_t& n, int slot) {
  status = OVNetStatus::kOk;
  if (slot < 0 || slot >= kSlots) {
    n = 0;
    status = OVNetStatus::kBadSlot;
    return;
  }
  // An empty slot within range is reported through the slot's status alone; the server's stays
  // kOk.
  if (slots[slot].descriptor == -1) {
    n = 0;
    slots[slot].status = OVNetStatus::kReceiveFailed;
    return;
  }
  slots[slot].status = Receive_once(slots[slot].descriptor, buffer, n);
}

// Returns the status last recorded for the slot without asking the system, so a lost connection
// shows only after a Send or Receive has met it.
int CTCPServerSocket::ConnStatus(int slot) {
  if (slot < 0 || slot >= kSlots) {
    status = OVNetStatus::kBadSlot;
    return OVNetStatus::kBadSlot;
  }
  return slots[slot].status;
}

CUDPSocket::~CUDPSocket() { Close(); }

void CUDPSocket::Open(unsigned port) {
  if (!New_descriptor(*this, SOCK_DGRAM)) return;
  if (!Make_non_blocking(descriptor) || !Bind_any(descriptor, port)) {
    Close_descriptor(descriptor);
    status = OVNetStatus::kOpenFailed;
    return;
  }
  int on = 1;
  setsockopt(descriptor, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);  // a failure leaves broadcast off
  status = OVNetStatus::kOk;
}

void CUDPSocket::Close() {
  Close_descriptor(descriptor);
  status = OVNetStatus::kClosed;
}

// Here n is passed by value because a datagram goes out whole or not at all, so there is no
// partial count to return.
void CUDPSocket::Send(const void* bytes, uint32_t n, const CAddress* to, unsigned port) {
  if (descriptor == -1 || !to) {
    status = OVNetStatus::kSendFailed;
    return;
  }
  sockaddr_in peer = Socket_address(to->address, port);
  ssize_t sent = sendto(descriptor, bytes, n, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&peer), sizeof peer);
  if (sent >= 0)
    status = OVNetStatus::kOk;
  else
    status = Would_block() ? OVNetStatus::kCannotSendNow : OVNetStatus::kSendFailed;
}

void CUDPSocket::Receive(void* buffer, uint32_t& n, CAddress& from, uint16_t& from_port) {
  if (descriptor == -1) {
    n = 0;
    status = OVNetStatus::kReceiveFailed;
    return;
  }
  sockaddr_in peer = {};
  socklen_t size = sizeof peer;
  // One call takes one datagram; whatever does not fit in n bytes is discarded. An empty datagram
  // is valid and gives kOk with n at 0.
  ssize_t got = recvfrom(descriptor, buffer, n, 0, reinterpret_cast<sockaddr*>(&peer), &size);
  if (got < 0) {
    n = 0;
    status = Would_block() ? OVNetStatus::kNothingToReceive : OVNetStatus::kReceiveFailed;
    return;
  }
  n = uint32_t(got);
  // The sender's address and port are written only when a datagram arrived.
  from.address = ntohl(peer.sin_addr.s_addr);
  from_port = ntohs(peer.sin_port);
  status = OVNetStatus::kOk;
}

// Needs no check for a closed socket: setsockopt fails on descriptor -1 and the status becomes
// kJoinFailed.
void CUDPSocket::AddMembership(const CAddress& group) {
  status = Set_membership(descriptor, IP_ADD_MEMBERSHIP, group, OVNetStatus::kJoinFailed);
}

void CUDPSocket::DropMembership(const CAddress& group) {
  status = Set_membership(descriptor, IP_DROP_MEMBERSHIP, group, OVNetStatus::kLeaveFailed);
}

void CUDPSocket::SetMulticastTTL(unsigned ttl) {
  // The option is passed as one byte, so ttl has to lie within 0 to 255.
  unsigned char value = static_cast<unsigned char>(ttl);
  bool ok = setsockopt(descriptor, IPPROTO_IP, IP_MULTICAST_TTL, &value, sizeof value) == 0;
  status = ok ? OVNetStatus::kOk : OVNetStatus::kTtlFailed;
}

uint16_t CUDPSocket::GetLocalPort() { return Read_local_port(descriptor, status); }
