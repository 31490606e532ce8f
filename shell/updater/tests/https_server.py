#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the update tests. Prints its port, then
serves the files of ROOT, and a few paths that misbehave on purpose:
  /redirect-http/<path>   302 to the same path over plain http
  /redirect/<path>        302 to <path> on this server (https)
  /unsized/<path>         the file without a content-length (ends at close)
  /stall                  a head promising 1000 bytes, then 10 bytes and silence
usage: https_server.py ROOT CERT KEY
"""
import http.server
import os
import ssl
import sys
import threading
import time

ROOT, CERT, KEY = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path.split("?", 1)[0]
        if path.startswith("/redirect-http/"):
            return self.redirect(f"http://127.0.0.1:{self.server.server_port}/" + path[len("/redirect-http/"):])
        if path.startswith("/redirect/"):
            return self.redirect("/" + path[len("/redirect/"):])
        if path == "/stall":
            self.send_response(200)
            self.send_header("content-length", "1000")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            time.sleep(60)
            return
        sized = True
        if path.startswith("/unsized/"):
            sized, path = False, path[len("/unsized"):]
        file = os.path.realpath(os.path.join(ROOT, path.lstrip("/")))
        if not file.startswith(os.path.realpath(ROOT) + os.sep) or not os.path.isfile(file):
            self.send_response(404)
            self.send_header("content-length", "0")
            self.end_headers()
            return
        with open(file, "rb") as f:
            body = f.read()
        self.send_response(200)
        if sized:
            self.send_header("content-length", str(len(body)))
        else:
            self.send_header("connection", "close")
            self.close_connection = True
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.send_response(302)
        self.send_header("location", location)
        self.send_header("content-length", "0")
        self.end_headers()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_port, flush=True)
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
server.serve_forever()
