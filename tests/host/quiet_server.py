"""What the test HTTP servers share: clients that leave early are not reported, and serve() prints the port
on 127.0.0.1, then serves until killed."""
import sys


class QuietErrors:
    """Put before a socketserver class: clients that give up early are part of the tests."""

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], ConnectionError):
            super().handle_error(request, client_address)


def serve(server_class, handler_class):
    server = server_class(("127.0.0.1", 0), handler_class)
    print(server.server_address[1], flush=True)
    server.serve_forever()
