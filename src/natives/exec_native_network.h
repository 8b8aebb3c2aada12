// The network natives: "ip_address", "tcp_client_socket", "tcp_server_socket" and "udp_socket" objects
// whose field 2 holds the id of their engine object (CAddress or a socket) in the engine-object registry and
// whose field 3 holds the status of their last operation; and "pause_applet". Nothing waits for the network.
// An object without its engine object (never made, or freed) makes each native a no-op: counts 0, nil
// strings, status untouched. In the plug-in a socket opens only when the user's settings allow it.
#pragma once

#include <cstdint>

struct engine_object_class_type;

// The user's setting that lets applets in the plug-in open sockets (false when absent).
constexpr const char* kAllowAppletSocketsSetting = "Network/AllowAppletSockets";

// The registry classes.
extern const engine_object_class_type address_object_class;
extern const engine_object_class_type tcp_client_object_class;
extern const engine_object_class_type tcp_server_object_class;
extern const engine_object_class_type udp_object_class;

void Exec_new_address();
void Exec_free_address();
void Exec_address_get_host_by_name();
void Exec_address_get_local_ip_address();
void Eval_address_get_ip_string();
void Eval_address_get_host_name();
void Exec_address_get_broadcast();

void Exec_new_tcp_client();
void Exec_free_tcp_client();
void Exec_tcp_client_open();
void Exec_tcp_client_close();
void Exec_tcp_client_get_remote_ip_address();
void Eval_tcp_client_get_remote_port();
void Eval_tcp_client_get_local_port();
void Eval_tcp_client_send();
void Eval_tcp_client_receive();

void Exec_new_udp();
void Exec_free_udp();
void Exec_udp_open();
void Exec_udp_close();
void Eval_udp_get_local_port();
void Exec_udp_send();
void Eval_udp_receive();
void Exec_udp_add_membership();
void Exec_udp_drop_membership();
void Exec_udp_set_multicast_ttl();

// Sleeps the milliseconds when above 0, in slices of at most 100 ms; a stop of the host ends the run at the
// first slice after it.
void Exec_pause_applet();
