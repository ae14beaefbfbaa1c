#!/usr/bin/env python3
"""A release service for the updater's tests, on 127.0.0.1 only.

  update_server.py DIR     serves DIR; prints its port on the first line.

GET /truncated/NAME answers DIR/NAME with its full Content-Length but sends
only half the bytes before closing: a download cut off in the middle.
GET /slow/NAME answers DIR/NAME after 3 seconds: time for a page script to
start watching before the answer arrives.
"""
import http.server
import os
import sys
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.startswith("/truncated/"):
            name = os.path.basename(self.path[len("/truncated/"):])
            with open(os.path.join(self.directory, name), "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if self.path.startswith("/slow/"):
            time.sleep(3)
            self.path = "/" + self.path[len("/slow/"):]
        super().do_GET()


def main():
    directory = sys.argv[1]

    def handler(*args, **kwargs):
        return Handler(*args, directory=directory, **kwargs)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
