#!/usr/bin/env python3
"""An HTTP server on 127.0.0.1 for download tests: prints its port, then serves faulty answers by path."""
import http.server
import sys
import time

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
        else:
            self.send_error(404)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # Clients that give up early are part of the tests.
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
