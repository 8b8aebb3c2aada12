// IPv4 addresses with their lookups, and the millisecond timer. Lookups go through getaddrinfo and
// getnameinfo (IPv4 only), which are safe to call from any thread.
#include <arpa/inet.h>
#include <netdb.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/sockets.h"

namespace {

constexpr size_t kHostNameBuffer = 1024;

// Takes only the first IPv4 result and turns it into host byte order. A null name or a failed
// lookup leaves *address unchanged.
bool Lookup_by_name(const char* name, uint32_t* address) {
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  if (!name || getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  *address = ntohl(reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

bool Lookup_by_address(uint32_t address, std::string* name) {
  sockaddr_in peer = {};
  peer.sin_family = AF_INET;
  peer.sin_addr.s_addr = htonl(address);
  char host[NI_MAXHOST];
  // NI_NAMEREQD makes an address without a name fail; otherwise its numeric text would come back
  // as if it were a name.
  if (getnameinfo(reinterpret_cast<sockaddr*>(&peer), sizeof peer, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
    return false;
  *name = host;
  return true;
}

constexpr HostResolver kSystemResolver = {Lookup_by_name, Lookup_by_address};
const HostResolver* s_Resolver = &kSystemResolver;  // the lookups in use

// Copies text into buffer: at most length - 1 characters and a zero; nothing for a length of 0.
void Copy_limited(const std::string& text, char* buffer, unsigned length) {
  if (!buffer || length == 0) return;
  size_t n = std::min<size_t>(text.size(), length - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

// Only the pointer is kept, so a resolver set here must outlive its use; null brings back the
// system lookups.
void Set_host_resolver(const HostResolver* resolver) { s_Resolver = resolver ? resolver : &kSystemResolver; }

uint32_t htobl(uint32_t value) { return htonl(value); }

void CAddress::GetBroadcast() {
  address = 0xFFFFFFFFu;
  status = OVNetStatus::kOk;
}

void CAddress::GetHostByName(const char* name) {
  // Cleared first, so a failed lookup leaves 0 rather than the previous address.
  address = 0;
  uint32_t found = 0;
  if (!s_Resolver->by_name(name, &found)) {
    status = OVNetStatus::kLookupFailed;
    return;
  }
  address = found;
  status = OVNetStatus::kOk;
}

void CAddress::GetLocalIPAddress() {
  char name[kHostNameBuffer];
  if (gethostname(name, sizeof name) != 0) {
    address = 0;
    status = OVNetStatus::kNoHostName;
    return;
  }
  // A name cut to fit the buffer may come back without its closing zero.
  name[sizeof name - 1] = '\0';
  GetHostByName(name);
}

void CAddress::GetHostName(char* buffer, unsigned length) {
  std::string name;
  bool found = s_Resolver->by_address(address, &name);
  // A failed lookup still writes an empty string, so the caller never reads stale text.
  Copy_limited(found ? name : std::string(), buffer, length);
  status = found ? OVNetStatus::kOk : OVNetStatus::kLookupFailed;
}

void CAddress::GetIPString(char* buffer, unsigned length) {
  // Network order puts the highest byte first in memory: 0x7F000001 prints as 127.0.0.1.
  uint32_t big = htobl(address);
  const auto* bytes = reinterpret_cast<const uint8_t*>(&big);
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
  Copy_limited(text, buffer, length);
  status = OVNetStatus::kOk;
}

uint32_t CTimer::Now() {
  timeval now;
  gettimeofday(&now, nullptr);
  // Computed in 64 bits, then cut to the low 32, so the value wraps about every 49.7 days.
  return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_usec) / 1000u);
}

// Moves the start back by ms, so that GetTicks counts on from ms.
void CTimer::SetTicks(uint32_t ms) { start_ = Now() - ms; }

// Unsigned subtraction stays right across one wrap: a start of 0xFFFFFF00 and a Now of 0x100 give
// 512.
uint32_t CTimer::GetTicks() const { return Now() - start_; }

void CTimer::SleepTicks(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
