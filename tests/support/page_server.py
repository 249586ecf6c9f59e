#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Pages on 127.0.0.1 for the browser tests: prints "http PORT" once it listens, then
serves until SIGTERM. Every path answers with a page in one colour: the path /путь
(percent-encoded as browsers send it) is titled "Путь" in green, any other path is
titled after the path in blue. The colours fill the whole page."""
import http.server
import sys
import urllib.parse

PAGES = {
    "/путь": ("Путь", "#20c020"),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        title, colour = PAGES.get(path, (path.strip("/") or "index", "#2040e0"))
        body = (
            "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%s</title>"
            "<style>html,body{margin:0;height:100%%;background:%s}</style></head>"
            "<body><p>%s</p></body></html>" % (title, colour, title)
        ).encode("utf-8")
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print("http %d" % server.server_address[1], flush=True)
server.serve_forever()
