// Shared steps of the network natives: the engine object of an applet object, the status stored into its
// field 3, the policy on opening sockets and the byte counts of sends and receives.
#pragma once

#include <cstdint>

#include "host/sockets.h"
#include "interpreter/engine_objects.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/data_packer.h"
#include "natives/exec_native_packer.h"
#include "interpreter/native_object.h"

// The field of a network object that holds its status.
constexpr long kNetworkStatusField = 3;

// Whether a socket may open now: always in the standalone player, in the plug-in by the user's setting.
bool Applet_sockets_allowed();

// The address of an ip_address object (a parameter), or null for nil or an empty object.
CAddress* Get_address_object(int32_t object);

// The bytes to send from a packer: the whole size for a count of 0 or less, else at most count.
uint32_t Send_count(const CDataPacker* packer, int32_t count);

// Makes room for a receive of count bytes (negative counts as 0); false when the room cannot be had.
bool Reserve_receive(CDataPacker* packer, int32_t count);

// Sends the packer's bytes (Send_count of them, from its first byte) through send(bytes, n); returns the
// count sent.
template <class Send>
uint32_t Send_from(CDataPacker* packer, int32_t count, Send send) {
  uint32_t n = Send_count(packer, count);
  send(packer->buffer, n);
  return n;
}

// Makes the packer's bytes what receive(buffer, n) takes in, up to count bytes (none for a count of 0 or
// less); returns the count received.
template <class Receive>
uint32_t Receive_into(CDataPacker* packer, int32_t count, Receive receive) {
  if (!Reserve_receive(packer, count)) return 0;
  uint32_t n = count > 0 ? uint32_t(count) : 0;
  if (n > 0) receive(packer->buffer, n);
  packer->SetSize(n, false);
  return n;
}

// Deletes an engine object left registered at the end of a run.
template <class T>
void Destroy_network_object(void* object) {
  delete static_cast<T*>(object);
}

// The engine object of parameter counter, or null.
template <class T>
T* Network_object_param(long* counter, const engine_object_class_type* object_class) {
  return static_cast<T*>(Get_native_object(Get_memref_param(counter), object_class));
}

// Stores a status of the engine object into field 3 of the applet object.
inline void Set_network_status(int32_t object, int status) { Set_memref_integer(object, kNetworkStatusField, status); }

// Makes the engine object of a "new" native with its first status.
template <class T>
void New_network_object(const engine_object_class_type* object_class) {
  long counter = 1;
  int32_t object = Get_memref_param(&counter);
  T* made = new T;
  Set_native_object(object, made, object_class);
  Set_network_status(object, made->Status());
}

// Deletes the engine object of a "free" native, if any, and clears field 2.
template <class T>
void Free_network_object(const engine_object_class_type* object_class) {
  long counter = 1;
  delete static_cast<T*>(Release_native_object(Get_memref_param(&counter), object_class));
}

// Runs an operation on the object of parameter 1, then stores its status; nothing without one.
template <class T, class Operation>
void With_network_object(const engine_object_class_type* object_class, Operation operation) {
  long counter = 1;
  int32_t object = Get_memref_param(&counter);
  T* engine = static_cast<T*>(Get_native_object(object, object_class));
  if (!engine) return;
  operation(engine);
  Set_network_status(object, engine->Status());
}

// The port parameter's low 16 bits.
inline unsigned Port_param(long* counter) { return uint16_t(Get_integer_param(counter)); }

// Opens a socket when sockets are allowed; refused, it is status 3.
template <class T, class Open>
void Open_socket(T* socket, Open open) {
  if (Applet_sockets_allowed())
    open();
  else
    socket->status = OVNetStatus::kOpenFailed;
}


// A TCP send or receive: reads the packer, the slot (servers only) and the count after the object, runs
// transfer(socket, packer, slot, count) on the object of parameter 1, stores its status and pushes the
// count it returns (0 without a socket).
template <class T, class Transfer>
void Tcp_transfer(const engine_object_class_type* object_class, bool with_slot, Transfer transfer) {
  long counter = 2;
  CDataPacker* packer = Get_data_packer(Get_memref_param(&counter));
  int32_t slot = with_slot ? Get_integer_param(&counter) : 0;
  int32_t count = Get_integer_param(&counter);
  uint32_t n = 0;
  With_network_object<T>(object_class, [&](T* socket) { n = transfer(socket, packer, slot, count); });
  Push_integer_operand(int32_t(n));
}
