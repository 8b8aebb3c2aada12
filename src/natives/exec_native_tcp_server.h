// The TCP server natives: "tcp_server_socket" objects (see exec_native_network.h). The status stored after
// each is the server's, not its connection slot's.
#pragma once

void Exec_new_tcp_server();
void Exec_free_tcp_server();
void Exec_tcp_server_open();
void Exec_tcp_server_close();
void Exec_tcp_server_close_all();
void Eval_tcp_server_accept();
void Exec_tcp_server_get_remote_ip_address();
void Eval_tcp_server_get_remote_port();
void Eval_tcp_server_get_local_port();
void Eval_tcp_server_send();
void Eval_tcp_server_receive();
void Exec_tcp_server_close_server();
void Exec_tcp_server_detach();
