#!/usr/bin/python3
"""A local HTTPS server for the client tests.

Serves the files of --root and a few scripted routes under "/_/", on 127.0.0.1
with the given certificate, plus a plain-HTTP listener with the same routes.
Prints "<https port> <http port>" on one line once both listen, then serves
until it is terminated. Every request is appended to --log as

    <https|http> <request line>
    <header>: <value>
    ...
    <empty line>

Routes, with their parameters as path components so that every route is a
valid registry path (numbers are bounded so that a mistake cannot hang a run):
    /_/status/<code>[/<bytes>]     that status with a body of that many bytes
    /_/redirect/<code>/<kind>      that status with a Location to /_/bytes/5 given as
                                   kind = relative ("/_/bytes/5"), dotted ("../../bytes/5"),
                                   https (absolute, this server) or http (absolute, the
                                   plain listener)
    /_/loop                        302 to itself
    /_/hops/<n>[/<delay>]          waits delay seconds, then 302 to /_/hops/<n-1>; 200 at 0
    /_/stall-head/<seconds>        waits before the response head
    /_/stall-body/<seconds>        sends 10 of 20 announced bytes, waits, sends the rest
    /_/trickle/<bytes>/<interval>  that many announced bytes, one per interval
    /_/length/<announce>/<send>    announces a length, sends that many bytes, closes
    /_/bytes/<n>[/<mode>]          n bytes "a": mode = length (default), close or chunked
    /_/gzip/<n>                    n bytes "a", gzip-encoded
"""

import argparse
import gzip
import http.server
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

MAX_SLEEP = 30.0
MAX_BYTES = 64 * 1024 * 1024


def bounded_sleep(seconds):
    time.sleep(max(0.0, min(float(seconds), MAX_SLEEP)))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 30

    def setup(self):
        super().setup()
        # Headers and body leave in separate writes: without this the body
        # waits for the client's delayed acknowledgement (about 40 ms).
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if isinstance(self.connection, ssl.SSLSocket):
            self.connection.do_handshake()

    def log_message(self, format, *args):
        pass

    def log_request_to_file(self):
        entry = [f"{self.server.kind} {self.requestline}"]
        for name, value in self.headers.items():
            entry.append(f"{name}: {value}")
        text = "\n".join(entry) + "\n\n"
        with self.server.log_lock:
            with open(self.server.log_path, "a", encoding="utf-8") as log:
                log.write(text)

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        self.log_request_to_file()
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = path.split("/")
        if len(parts) > 2 and parts[1] == "_":
            self.scripted(parts[2], parts[3:])
        else:
            self.serve_file(path)

    def scripted(self, route, args):
        def arg(index, default):
            return args[index] if len(args) > index else default

        if route == "status":
            size = min(int(arg(1, "0")), MAX_BYTES)
            self.send_body(int(args[0]), b"e" * size)
        elif route == "redirect":
            targets = {
                "relative": "/_/bytes/5",
                "dotted": "../../bytes/5",
                "https": f"https://127.0.0.1:{self.server.ports['https']}/_/bytes/5",
                "http": f"http://127.0.0.1:{self.server.ports['http']}/_/bytes/5",
            }
            self.send_body(int(args[0]), b"", [("Location", targets[args[1]])])
        elif route == "loop":
            self.send_body(302, b"", [("Location", "/_/loop")])
        elif route == "hops":
            delay = arg(1, "0")
            bounded_sleep(delay)
            left = int(args[0])
            if left > 0:
                self.send_body(302, b"", [("Location", f"/_/hops/{left - 1}/{delay}")])
            else:
                self.send_body(200, b"arrived")
        elif route == "stall-head":
            bounded_sleep(args[0])
            self.send_body(200, b"late")
        elif route == "stall-body":
            self.send_response(200)
            self.send_header("Content-Length", "20")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            bounded_sleep(args[0])
            self.wfile.write(b"0123456789")
        elif route == "trickle":
            count = min(int(args[0]), 1000)
            self.send_response(200)
            self.send_header("Content-Length", str(count))
            self.end_headers()
            for _ in range(count):
                self.wfile.write(b"t")
                self.wfile.flush()
                bounded_sleep(args[1])
        elif route == "length":
            send = min(int(args[1]), MAX_BYTES)
            self.send_response(200)
            self.send_header("Content-Length", args[0])
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"l" * send)
            self.close_connection = True
        elif route == "bytes":
            size = min(int(args[0]), MAX_BYTES)
            mode = arg(1, "length")
            body = b"a" * size
            self.send_response(200)
            if mode == "length":
                self.send_header("Content-Length", str(size))
                self.end_headers()
                self.wfile.write(body)
            elif mode == "close":
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(body)
                self.close_connection = True
            else:
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                for start in range(0, size, 100):
                    chunk = body[start:start + 100]
                    self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
                self.wfile.write(b"0\r\n\r\n")
        elif route == "gzip":
            size = min(int(args[0]), MAX_BYTES)
            self.send_body(200, gzip.compress(b"a" * size), [("Content-Encoding", "gzip")])
        else:
            self.send_body(400, b"unknown route")

    def serve_file(self, path):
        root = os.path.realpath(self.server.root)
        target = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if (target != root and not target.startswith(root + os.sep)) or not os.path.isfile(target):
            self.send_body(404, b"not found")
            return
        with open(target, "rb") as file:
            # A cookie that a client must not send back.
            self.send_body(200, file.read(MAX_BYTES), [("Set-Cookie", "session=1; Path=/")])


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, kind, options, context=None):
        super().__init__(("127.0.0.1", 0), Handler)
        self.kind = kind
        self.root = options.root
        self.log_path = options.log
        self.log_lock = options.log_lock
        if context is not None:
            self.socket = context.wrap_socket(self.socket, server_side=True, do_handshake_on_connect=False)

    def handle_error(self, request, client_address):
        # Clients that give up early (time-outs, cancellation, refused
        # certificates) are part of the tests.
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    options = parser.parse_args()
    options.log_lock = threading.Lock()

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.cert, options.key)
    secure = Server("https", options, context)
    plain = Server("http", options)
    ports = {"https": secure.server_address[1], "http": plain.server_address[1]}
    secure.ports = plain.ports = ports
    threading.Thread(target=plain.serve_forever, daemon=True).start()
    sys.stdout.write(f"{secure.server_address[1]} {plain.server_address[1]}\n")
    sys.stdout.flush()
    secure.serve_forever()


if __name__ == "__main__":
    main()
