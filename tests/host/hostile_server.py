#!/usr/bin/env python3
"""A raw HTTP server on 127.0.0.1 that answers each path with hand-made bytes: encoded bodies, odd lengths,
redirects to other protocols, oversized headers. Prints its port, then serves until killed."""
import socket
import socketserver
import sys
import time
import zlib

sys.dont_write_bytecode = True  # no cache beside the scripts
from quiet_server import QuietErrors, serve  # noqa: E402

BOMB_PLAIN = 64 << 20  # decoded size of the compressed bodies


BOMBS = {}  # made on first use


def bomb(kind):
    """BOMB_PLAIN zero bytes compressed as gzip or as zlib (the "deflate" coding)."""
    if kind not in BOMBS:
        out = zlib.compressobj(9, zlib.DEFLATED, 31 if kind == "gzip" else 15)
        plain = b"\0" * (1 << 20)
        parts = [out.compress(plain) for _ in range(BOMB_PLAIN >> 20)]
        BOMBS[kind] = b"".join(parts) + out.flush()
    return BOMBS[kind]


def head(status, headers):
    lines = ["HTTP/1.1 " + status] + ["%s: %s" % h for h in headers] + ["Connection: close", "", ""]
    return "\r\n".join(lines).encode()


def chunk(data):
    return b"%x\r\n" % len(data) + data + b"\r\n"


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        request = self.rfile.readline().decode("latin-1").split()
        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
            pass
        if len(request) < 2:
            return
        path = request[1]
        port = self.server.server_address[1]
        send = self.wfile.write
        try:
            if path == "/ok":
                send(head("200 OK", [("Content-Length", "2")]) + b"ok")
            elif path.startswith("/any/") or "escape" in path:  # the body is the path as received
                body = path.encode("latin-1")
                send(head("200 OK", [("Content-Length", len(body))]) + body)
            elif path in ("/gzip", "/deflate", "/br"):  # "br" labels the gzip bytes: never decoded either way
                body = bomb("deflate" if path == "/deflate" else "gzip")
                send(head("200 OK", [("Content-Encoding", path[1:]), ("Content-Length", len(body))]) + body)
            elif path == "/gzip-chunked-te":  # compressed as a transfer coding, then chunked
                body = bomb("gzip")
                send(head("200 OK", [("Transfer-Encoding", "gzip, chunked")]))
                for at in range(0, len(body), 4096):
                    send(chunk(body[at:at + 4096]))
                send(b"0\r\n\r\n")
            elif path.startswith("/chain/"):  # /chain/N redirects N times before the body
                left = int(path[7:])
                target = "/ok" if left <= 1 else "/chain/%d" % (left - 1)
                send(head("302 Found", [("Location", target), ("Content-Length", "0")]))
            elif path.startswith("/to/"):  # redirect to the rest of the path, with this server's port
                target = path[4:].replace("PORT", str(port))
                send(head("302 Found", [("Location", target), ("Content-Length", "0")]))
            elif path == "/longer-than-length":
                send(head("200 OK", [("Content-Length", "4")]) + b"abcdEXTRA-BYTES")
            elif path == "/length-over-cap":  # claims far more than it ever sends
                send(head("200 OK", [("Content-Length", str(10 << 30))]) + b"x" * 1000)
                self.server.hold(self)
            elif path == "/length-unparseable":
                send(head("200 OK", [("Content-Length", "99999999999999999999999")]) + b"x" * 10)
            elif path == "/length-negative":
                send(head("200 OK", [("Content-Length", "-5")]) + b"x" * 10)
            elif path == "/chunked-endless":  # chunks far past any cap (bounded here at 64 MiB)
                send(head("200 OK", [("Transfer-Encoding", "chunked")]))
                block = chunk(b"c" * 65536)
                for _ in range(1024):
                    send(block)
            elif path == "/chunk-size-huge":
                send(head("200 OK", [("Transfer-Encoding", "chunked")]) + b"FFFFFFFFFFFFFFFFFFFF\r\nabc")
            elif path == "/chunked-closed":  # closes inside a chunk
                send(head("200 OK", [("Transfer-Encoding", "chunked")]) + b"100\r\n" + b"c" * 10)
            elif path == "/header-line-huge":  # one header line of 4 MiB
                send(b"HTTP/1.1 200 OK\r\nX-Big: " + b"h" * (4 << 20) + b"\r\nContent-Length: 2\r\n\r\nok")
            elif path == "/continue-endless":  # interim answers without end (bounded here at 64 MiB)
                line = b"HTTP/1.1 100 Continue\r\nX-Filler: " + b"f" * 1000 + b"\r\n\r\n"
                for _ in range(64 * 1024):
                    send(line)
                send(head("200 OK", [("Content-Length", "2")]) + b"ok")
            elif path == "/trailers-endless":  # a last chunk, then 64 MiB of trailer lines; then it waits
                send(head("200 OK", [("Transfer-Encoding", "chunked")]) + chunk(b"ok") + b"0\r\n")
                line = b"X-Trailer: " + b"t" * 1000 + b"\r\n"
                for _ in range(64 * 1024):
                    send(line)
                self.wfile.flush()
                self.server.hold(self)
            elif path == "/trickle":  # one byte every half second, without end
                send(head("200 OK", [("Content-Length", str(1 << 20))]))
                while True:
                    send(b"t")
                    self.wfile.flush()
                    time.sleep(0.5)
            elif path == "/http09":  # no status line: bytes only
                send(b"plain bytes, no status line")
            else:
                send(head("404 Not Found", [("Content-Length", "0")]))
        except (ConnectionError, socket.error):
            pass


class Server(QuietErrors, socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def hold(self, handler):
        # Keeps the connection open until the client leaves.
        try:
            while handler.rfile.read(1):
                pass
        except (ConnectionError, socket.error):
            pass


def main():
    serve(Server, Handler)


if __name__ == "__main__":
    sys.exit(main())
