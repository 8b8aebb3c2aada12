#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1 for download tests: prints its port, then serves faulty answers by path."""
import http.server
import sys
import time

sys.dont_write_bytecode = True  # no cache beside the scripts
from quiet_server import QuietErrors, serve  # noqa: E402

OK_BODY = bytes(range(256)) * 40  # 10240 bytes


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_body(self, body, length=None):
        self.send_response(200)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, target):
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        path = self.path
        if path == "/ok":
            self.send_body(OK_BODY)
        elif path == "/empty":
            self.send_body(b"")
        elif path == "/big":
            self.send_body(b"b" * (2 << 20))
        elif path == "/big-unsized":  # no length: the body ends when the connection closes
            self.send_response(200)
            self.end_headers()
            self.wfile.write(b"b" * (2 << 20))
        elif path == "/truncated":
            self.send_body(OK_BODY[:500], length=len(OK_BODY))
            self.close_connection = True
        elif path == "/stall":
            self.send_body(b"s" * 100, length=1000)
            self.wfile.flush()
            time.sleep(20)
        elif path == "/redirect-http":
            self.redirect("/ok")
        elif path == "/redirect-file":
            self.redirect("file:///etc/hostname")
        elif path == "/redirect-loop":
            self.redirect("/redirect-loop")
        elif path == "/redirect-no-location":  # a redirect page that names no target
            self.send_response(302)
            self.send_header("Content-Length", "5")
            self.end_headers()
            self.wfile.write(b"moved")
        elif path == "/not-modified":
            self.send_response(304)
            self.end_headers()
        elif path == "/multiple-choices":
            self.send_response(300)
            self.send_header("Content-Length", "7")
            self.end_headers()
            self.wfile.write(b"choices")
        elif path == "/endless-headers":  # headers until the client gives up (bounded here at 64 MiB)
            self.send_response(200)
            self.flush_headers()
            line = b"X-Filler: " + b"f" * 1000 + b"\r\n"
            for _ in range(64 * 1024):
                self.wfile.write(line)
        elif path == "/chunked-truncated":  # the closing chunk never comes
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"100\r\n" + b"c" * 256 + b"\r\n")
            self.close_connection = True
        else:
            self.send_error(404)


class Server(QuietErrors, http.server.ThreadingHTTPServer):
    daemon_threads = True


def main():
    serve(Server, Handler)


if __name__ == "__main__":
    sys.exit(main())
