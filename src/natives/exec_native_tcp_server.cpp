// The TCP server natives.
#include "natives/exec_native_tcp_server.h"

#include "interpreter/operand_stack.h"
#include "natives/data_packer.h"
#include "natives/exec_native_network.h"
#include "natives/exec_native_packer.h"
#include "natives/network_objects.h"

namespace {

// Runs an operation on the server of parameter 1 and stores its status; nothing without a server.
template <class Operation>
void With_server(Operation operation) {
  // The object class is fixed here together with the C++ type, so the natives below cannot pair
  // the server type with another class by mistake.
  With_network_object<CTCPServerSocket>(&tcp_server_object_class, operation);
}

}  // namespace

void Exec_new_tcp_server() { New_network_object<CTCPServerSocket>(&tcp_server_object_class); }
void Exec_free_tcp_server() { Free_network_object<CTCPServerSocket>(&tcp_server_object_class); }

void Exec_tcp_server_open() {
  // Counting starts at 2 because parameter 1 is the server object, which With_server reads for
  // itself. The other natives that take further parameters do the same.
  long counter = 2;
  unsigned port = Port_param(&counter);
  With_server([&](CTCPServerSocket* server) { Open_socket(server, [&] { server->Open(port); }); });
}

void Exec_tcp_server_close() {
  long counter = 2;
  int32_t slot = Get_integer_param(&counter);
  // Closes one connection by its slot. The overload without a slot, used by
  // Exec_tcp_server_close_server, is the one for the server itself.
  With_server([&](CTCPServerSocket* server) { server->Close(slot); });
}

void Exec_tcp_server_close_all() {
  With_server([](CTCPServerSocket* server) { server->CloseAll(); });
}

void Eval_tcp_server_accept() {
  // The lambda writes the slot through its reference capture. Without a server it does not run,
  // and the answer stays 0.
  unsigned slot = 0;
  With_server([&](CTCPServerSocket* server) { server->Accept(slot); });
  Push_integer_operand(int32_t(slot));
}

void Exec_tcp_server_get_remote_ip_address() {
  long counter = 2;
  // The address object is parameter 2 and the slot parameter 3, so the address must be read first.
  // Both are read before With_server looks for a server.
  CAddress* address = Get_address_object(Get_memref_param(&counter));
  int32_t slot = Get_integer_param(&counter);
  With_server([&](CTCPServerSocket* server) { server->GetRemoteIPAddress(address, slot); });
}

void Eval_tcp_server_get_remote_port() {
  long counter = 2;
  int32_t slot = Get_integer_param(&counter);
  uint16_t port = 0;
  With_server([&](CTCPServerSocket* server) { port = server->GetRemotePort(slot); });
  // The port is a uint16_t widened to the operand's integer, so ports above 32767 stay positive,
  // up to 65535.
  Push_integer_operand(port);
}

void Eval_tcp_server_get_local_port() {
  uint16_t port = 0;
  With_server([&](CTCPServerSocket* server) { port = server->GetLocalPort(); });
  Push_integer_operand(port);
}

void Eval_tcp_server_send() {
  Tcp_transfer<CTCPServerSocket>(&tcp_server_object_class, true,
                                 [](CTCPServerSocket* server, CDataPacker* packer, int32_t slot, int32_t count) {
                                   // Send_from supplies the bytes and the count from the packer;
                                   // the callback adds the slot, which picks the connection to
                                   // send on. The count is a reference into Send_from, not a copy.
                                   return Send_from(packer, count, [&](uint8_t* bytes, uint32_t& n) {
                                     server->Send(bytes, n, slot);
                                   });
                                 });
}

void Eval_tcp_server_receive() {
  Tcp_transfer<CTCPServerSocket>(&tcp_server_object_class, true,
                                 [](CTCPServerSocket* server, CDataPacker* packer, int32_t slot, int32_t count) {
                                   // The mirror of the send: Receive_into supplies the buffer and
                                   // the count, and the slot names the connection to read from.
                                   return Receive_into(packer, count, [&](uint8_t* bytes, uint32_t& n) {
                                     server->Receive(bytes, n, slot);
                                   });
                                 });
}

void Exec_tcp_server_close_server() {
  With_server([](CTCPServerSocket* server) { server->Close(); });
}

void Exec_tcp_server_detach() {
  long counter = 2;
  int32_t slot = Get_integer_param(&counter);
  CTCPClientSocket* client = Network_object_param<CTCPClientSocket>(&counter, &tcp_client_object_class);
  With_server([&](CTCPServerSocket* server) {
    // Without a client object nothing is detached, but With_server still treats the operation as
    // run and stores the server's status.
    if (client) server->Detach(slot, *client);
  });
}
