#!/usr/bin/env python3
"""A TCP echo peer on 127.0.0.1: prints its port, then echoes one connection until the peer closes."""
import socket
import sys

with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as server:
    server.bind(('127.0.0.1', 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    server.settimeout(10)
    connection, _ = server.accept()
    with connection:
        while True:
            data = connection.recv(4096)
            if not data:
                break
            connection.sendall(data)
sys.exit(0)
