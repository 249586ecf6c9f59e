#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A web server on 127.0.0.1 for the link check tests and benchmark.

Prints "http PORT", "tls PORT", "refused PORT" and "cert FILE" on standard output, one a
line, once it accepts connections, then serves until standard input closes or SIGTERM.
The TLS port uses a certificate made here for 127.0.0.1 (FILE), which nobody trusts
unless told to. Every request is logged to the file named by the first argument as
"METHOD PATH\tuser-agent\tcookie"; /gate records how many requests were inside at once.

Paths: /ok 200; /moved 301 to /ok; /loop 302 to itself; /missing 404; /gone 410;
/broken 500; /nohead 405 to HEAD and 200 with an endless body to GET; /slow answers
only when the client gives up; /cookie sets a cookie and redirects to /cookie-back;
/gate holds each request briefly to see whether more than two arrive together;
/upgrade on the plain port redirects to the same path on the TLS port, which answers 200.
"""
import http.server
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import threading

log_lock = threading.Lock()
gate = threading.Condition()
inside = 0
most_inside = 0


def log(path, line):
    with log_lock:
        with open(path, "a", encoding="utf-8") as f:
            f.write(line + "\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    log_path = None
    tls_port = 0

    def log_message(self, *args):
        pass

    def do_HEAD(self):
        self.answer(head=True)

    def do_GET(self):
        self.answer(head=False)

    def reply(self, code, headers=(), body=b""):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def answer(self, head):
        global inside, most_inside
        path = self.path.split("?")[0]
        log(self.log_path, "%s %s\t%s\t%s" % (self.command, self.path, self.headers.get("User-Agent", ""),
                                               self.headers.get("Cookie", "")))
        if path.startswith("/ok"):
            self.reply(200, body=b"ok\n")
        elif path == "/moved":
            self.reply(301, [("Location", "/ok")])
        elif path == "/loop":
            self.reply(302, [("Location", "/loop")])
        elif path == "/missing":
            self.reply(404)
        elif path == "/gone":
            self.reply(410)
        elif path == "/broken":
            self.reply(500)
        elif path == "/nohead":
            if head:
                self.reply(405, [("Allow", "GET")])
                return
            self.send_response(200)
            self.send_header("Content-Length", str(1 << 30))
            self.end_headers()
            chunk = b"x" * 65536
            try:
                for _ in range(1 << 14):
                    self.wfile.write(chunk)
            except OSError:
                pass
            self.close_connection = True
        elif path == "/slow":
            # Nothing is sent; the read ends when the client closes the connection.
            self.connection.settimeout(120)
            try:
                self.rfile.read(1)
            except OSError:
                pass
            self.close_connection = True
        elif path == "/cookie":
            self.reply(302, [("Set-Cookie", "session=secret; Path=/"), ("Location", "/cookie-back")])
        elif path == "/upgrade":
            if isinstance(self.connection, ssl.SSLSocket):
                self.reply(200)
            else:
                self.reply(301, [("Location", "https://127.0.0.1:%d%s" % (self.tls_port, self.path))])
        elif path == "/cookie-back":
            self.reply(200)
        elif path.startswith("/gate"):
            with gate:
                inside += 1
                most_inside = max(most_inside, inside)
                log(self.log_path, "inside %d" % inside)
                gate.notify_all()
                gate.wait_for(lambda: inside > 2, timeout=0.3)
                inside -= 1
            self.reply(200)
        else:
            self.reply(404)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    request_queue_size = 128


def make_certificate(folder):
    cert = os.path.join(folder, "cert.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def main():
    Handler.log_path = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="mevro-link-server-") as folder:
        serve(folder)


def serve(folder):
    cert, key = make_certificate(folder)

    plain = Server(("127.0.0.1", 0), Handler)
    secure = Server(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    secure.socket = context.wrap_socket(secure.socket, server_side=True)
    Handler.tls_port = secure.server_address[1]

    # A port that nothing listens on: bound, then closed.
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    refused = s.getsockname()[1]
    s.close()

    for server in (plain, secure):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print("http %d" % plain.server_address[1])
    print("tls %d" % secure.server_address[1])
    print("refused %d" % refused)
    print("cert %s" % cert, flush=True)
    # Ends when the test that started it closes our standard input (or ends itself).
    sys.stdin.read()


if __name__ == "__main__":
    main()
