// The address, TCP client, UDP and pause natives.
#include "natives/exec_native_network.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/host_stop.h"
#include "foundation/settings.h"
#include "host/download_manager.h"
#include "host/sockets.h"
#include "interpreter/arrays.h"
#include "interpreter/engine_objects.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/new_arrays.h"
#include "interpreter/typed_access.h"
#include "natives/data_packer.h"
#include "natives/exec_native_packer.h"
#include "interpreter/native_object.h"
#include "natives/network_objects.h"

namespace {

// The text buffers of the address natives.
constexpr unsigned kTextBuffer = 1024;

// The longest sleep between two looks at the host's stop.
constexpr int32_t kPauseSlice = 100;

// Pushes the text as a new char array, nil when empty.
void Push_text(const char* text) {
  size_t length = std::strlen(text);
  // An empty answer and a missing address both end here, so the applet gets nil for either.
  if (length == 0) {
    Push_handle_operand(0);
    return;
  }
  // The new array is left on the operand stack; the peek below fills it in place without removing
  // it, so it is already the native's result.
  Eval_new_char_row_array(1, int32_t(length));
  Set_string(Peek_handle_operand(), text);
}

// A text question of an address: its answer, or nil without an address.
void Address_text(void (CAddress::*question)(char*, unsigned)) {
  // Starts as an empty string, so that when the callback does not run for want of an address,
  // Push_text still reads a terminated text and pushes nil.
  char text[kTextBuffer] = "";
  With_network_object<CAddress>(&address_object_class, [&](CAddress* address) { (address->*question)(text, kTextBuffer); });
  Push_text(text);
}

// A port question of a socket: its answer, or 0 without a socket.
template <class T>
void Port_question(const engine_object_class_type* object_class) {
  // The 0 stands when there is no socket. The push is outside the callback because a question has
  // to leave a result in either case.
  uint16_t port = 0;
  With_network_object<T>(object_class, [&](T* socket) { port = socket->GetLocalPort(); });
  Push_integer_operand(port);
}

// The multicast natives store no status.
void Membership(void (CUDPSocket::*change)(const CAddress&)) {
  // The socket is in slot 1 and the group address in the next. Both are read before either is
  // tested, and the change is made only when both exist.
  long counter = 1;
  auto* socket = Network_object_param<CUDPSocket>(&counter, &udp_object_class);
  CAddress* group = Get_address_object(Get_memref_param(&counter));
  if (socket && group) (socket->*change)(*group);
}

}  // namespace

// Each class pairs a text with the destroy function for one C++ type. The template type and the
// class passed beside it in the natives below must agree, since lookups cast the registry's object
// to that type.
const engine_object_class_type address_object_class = {"IP address", Destroy_network_object<CAddress>};
const engine_object_class_type tcp_client_object_class = {"TCP client socket", Destroy_network_object<CTCPClientSocket>};
const engine_object_class_type tcp_server_object_class = {"TCP server socket", Destroy_network_object<CTCPServerSocket>};
const engine_object_class_type udp_object_class = {"UDP socket", Destroy_network_object<CUDPSocket>};

bool Applet_sockets_allowed() {
  // Outside the plug-in the answer is true without looking at the setting; inside it, an absent
  // setting counts as a refusal.
  return !g_IsPlugin || OVRegistryList::QuickGetBool(kAllowAppletSocketsSetting, false);
}

CAddress* Get_address_object(int32_t object) {
  // A nil object is answered here without asking the registry, so callers must be ready for a null
  // address.
  return object == 0 ? nullptr : static_cast<CAddress*>(Get_native_object(object, &address_object_class));
}

uint32_t Send_count(const CDataPacker* packer, int32_t count) {
  // A count of 0 or less means the whole packer, and a larger one is cut to what it holds: with
  // 500 bytes, 0 sends 500, 200 sends 200 and 900 sends 500. The packer must not be null.
  return count <= 0 ? packer->size : std::min(uint32_t(count), packer->size);
}

// A negative count reserves as 0; the caller has to look at the result before it writes into the
// packer.
bool Reserve_receive(CDataPacker* packer, int32_t count) { return packer->Reserve(std::max(count, 0), true); }

void Exec_new_address() { New_network_object<CAddress>(&address_object_class); }
void Exec_free_address() { Free_network_object<CAddress>(&address_object_class); }

void Exec_address_get_host_by_name() {
  long counter = 1;
  int32_t object = Get_memref_param(&counter);
  std::string name;
  Get_string_param(&name, &counter);
  CAddress* address = Get_address_object(object);
  // Leaves before the status is written, so an object without an address keeps its old status. The
  // name has been read by then in any case.
  if (!address) return;
  address->GetHostByName(name.c_str());
  // The status goes to the applet object, not the engine object, which is why the handle is kept
  // in a variable of its own.
  Set_network_status(object, address->Status());
}

void Exec_address_get_local_ip_address() {
  With_network_object<CAddress>(&address_object_class, [](CAddress* address) { address->GetLocalIPAddress(); });
}

void Eval_address_get_ip_string() { Address_text(&CAddress::GetIPString); }
void Eval_address_get_host_name() { Address_text(&CAddress::GetHostName); }

void Exec_address_get_broadcast() {
  With_network_object<CAddress>(&address_object_class, [](CAddress* address) { address->GetBroadcast(); });
}

void Exec_new_tcp_client() { New_network_object<CTCPClientSocket>(&tcp_client_object_class); }
void Exec_free_tcp_client() { Free_network_object<CTCPClientSocket>(&tcp_client_object_class); }

void Exec_tcp_client_open() {
  // Slot 1 is the socket object, which With_network_object looks up itself; the other parameters
  // start at 2. They are read in frame order before the callback, which captures their values.
  long counter = 2;
  CAddress* address = Get_address_object(Get_memref_param(&counter));
  unsigned remote_port = Port_param(&counter);
  unsigned local_port = Port_param(&counter);
  With_network_object<CTCPClientSocket>(&tcp_client_object_class, [&](CTCPClientSocket* socket) {
    // The opening is handed over as a callback, so Open_socket decides whether it runs. A direct
    // call to Open would take that decision away from it.
    Open_socket(socket, [&] { socket->Open(address, remote_port, local_port); });
  });
}

void Exec_tcp_client_close() {
  With_network_object<CTCPClientSocket>(&tcp_client_object_class, [](CTCPClientSocket* socket) { socket->Close(); });
}

void Exec_tcp_client_get_remote_ip_address() {
  long counter = 2;
  CAddress* address = Get_address_object(Get_memref_param(&counter));
  With_network_object<CTCPClientSocket>(&tcp_client_object_class, [&](CTCPClientSocket* socket) {
    // The socket needs an address to write to, so a nil address parameter gets a temporary one and
    // the answer is dropped with it.
    CAddress scratch;
    socket->GetRemoteIPAddress(address ? *address : scratch);
  });
}

void Eval_tcp_client_get_remote_port() {
  uint16_t port = 0;
  With_network_object<CTCPClientSocket>(&tcp_client_object_class,
                                [&](CTCPClientSocket* socket) { port = socket->GetRemotePort(); });
  Push_integer_operand(port);
}

void Eval_tcp_client_get_local_port() { Port_question<CTCPClientSocket>(&tcp_client_object_class); }

void Eval_tcp_client_send() {
  Tcp_transfer<CTCPClientSocket>(&tcp_client_object_class, false,
                                 [](CTCPClientSocket* socket, CDataPacker* packer, int32_t, int32_t count) {
                                   // The callback takes n by reference, so a count changed by the
                                   // socket is seen by Send_from, whose result becomes the
                                   // transfer's.
                                   return Send_from(packer, count,
                                                    [&](uint8_t* bytes, uint32_t& n) { socket->Send(bytes, n); });
                                 });
}

void Eval_tcp_client_receive() {
  Tcp_transfer<CTCPClientSocket>(&tcp_client_object_class, false,
                                 [](CTCPClientSocket* socket, CDataPacker* packer, int32_t, int32_t count) {
                                   // As in sending, n goes in as the room offered and can come
                                   // back as another count, which Receive_into sees.
                                   return Receive_into(packer, count,
                                                       [&](uint8_t* bytes, uint32_t& n) { socket->Receive(bytes, n); });
                                 });
}

void Exec_new_udp() { New_network_object<CUDPSocket>(&udp_object_class); }
void Exec_free_udp() { Free_network_object<CUDPSocket>(&udp_object_class); }

void Exec_udp_open() {
  long counter = 2;
  unsigned port = Port_param(&counter);
  With_network_object<CUDPSocket>(&udp_object_class, [&](CUDPSocket* socket) {
    Open_socket(socket, [&] { socket->Open(port); });
  });
}

void Exec_udp_close() {
  With_network_object<CUDPSocket>(&udp_object_class, [](CUDPSocket* socket) { socket->Close(); });
}

void Eval_udp_get_local_port() { Port_question<CUDPSocket>(&udp_object_class); }

void Exec_udp_send() {
  long counter = 2;
  // Frame order is packer, address, port, count. The address may be null here and is passed to the
  // socket as it is.
  CDataPacker* packer = Get_data_packer(Get_memref_param(&counter));
  CAddress* to = Get_address_object(Get_memref_param(&counter));
  unsigned port = Port_param(&counter);
  int32_t count = Get_integer_param(&counter);
  With_network_object<CUDPSocket>(&udp_object_class, [&](CUDPSocket* socket) {
    // Here n is taken by value and the result of Send_from is dropped: this native pushes nothing,
    // so the applet gets no count back.
    Send_from(packer, count, [&](uint8_t* bytes, uint32_t n) { socket->Send(bytes, n, to, port); });
  });
}

void Eval_udp_receive() {
  long counter = 2;
  CDataPacker* packer = Get_data_packer(Get_memref_param(&counter));
  CAddress* from = Get_address_object(Get_memref_param(&counter));
  int32_t count = Get_integer_param(&counter);
  // Remembers the slot just after the count, the parameter through which the sender's port goes
  // back to the applet.
  long port_local = counter;
  uint32_t n = 0;
  uint16_t from_port = 0;
  With_network_object<CUDPSocket>(&udp_object_class, [&](CUDPSocket* socket) {
    CAddress scratch;
    // The socket writes the sender's address through a reference, so without an address object it
    // goes to the temporary one and is lost; the data and the port still arrive.
    n = Receive_into(packer, count,
                     [&](uint8_t* bytes, uint32_t& k) { socket->Receive(bytes, k, from ? *from : scratch, from_port); });
  });
  // Done outside the callback, so without a socket the applet's variable is set to 0 and the count
  // pushed is 0, rather than an old port staying in place.
  Set_local_integer(port_local, from_port);
  Push_integer_operand(int32_t(n));
}

void Exec_udp_add_membership() { Membership(&CUDPSocket::AddMembership); }
void Exec_udp_drop_membership() { Membership(&CUDPSocket::DropMembership); }

void Exec_udp_set_multicast_ttl() {
  long counter = 1;
  auto* socket = Network_object_param<CUDPSocket>(&counter, &udp_object_class);
  // Read whether or not there is a socket; the test comes after it.
  unsigned char ttl = Get_byte_param(&counter);
  if (socket) socket->SetMulticastTTL(ttl);
}

void Exec_pause_applet() {
  long counter = 1;
  int32_t remaining = Get_integer_param(&counter);
  // A pause of 250 sleeps 100, 100 and 50. A count of 0 or less skips the loop, and with it the
  // look at the host's stop.
  while (remaining > 0) {
    int32_t slice = std::min(remaining, kPauseSlice);
    CTimer::SleepTicks(uint32_t(slice));
    remaining -= slice;
    // Called for its effect, with the result ignored. It has to stay inside the loop: after it, a
    // long pause would hold up the stop until the whole time had passed.
    Is_window_valid();  // a stop of the host ends the engine thread here
  }
}
