#!/usr/bin/python3
"""A web seed that breaks off: serves files from ROOT with Range, but stops after half of
what it promised and closes the connection.

  cutseed.py ROOT PORT_FILE
Paths: /cut/<file> sends Content-Length and half the body (the client sees a closed
connection); /cutnolength/<file> sends no Content-Length, half the body, then closes (the
client sees a normal end of a short body); /errbody/<status>/<file> answers with that error
status, the Content-Range and Content-Length of the range asked for, and a body of that
length made of "E" bytes, sent in pieces. Listens on 127.0.0.1 at a free port, which it
writes to PORT_FILE. Every request is logged to cutseed.log beside PORT_FILE as "path range sent".
"""
import http.server
import os
import re
import sys
import urllib.parse

ROOT = sys.argv[1]
LOG = os.path.join(os.path.dirname(os.path.abspath(sys.argv[2])), "cutseed.log")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = urllib.parse.unquote(self.path)
        e = re.match(r"^/errbody/(\d+)/(.*)$", path)
        if e:
            return self.error_body(path, int(e.group(1)), os.path.join(ROOT, e.group(2)))
        m = re.match(r"^/(cut|cutnolength)/(.*)$", path)
        full = os.path.join(ROOT, m.group(2)) if m else ""
        if not m or ".." in m.group(2).split("/") or not os.path.isfile(full):
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        size = os.path.getsize(full)
        start = 0
        rng = self.headers.get("Range", "")
        r = re.match(r"bytes=(\d+)-$", rng)
        if r:
            start = int(r.group(1))
        self.send_response(206 if r else 200)
        if r:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        if m.group(1) == "cut":
            self.send_header("Content-Length", str(size - start))
        self.send_header("Connection", "close")
        self.end_headers()
        with open(full, "rb") as f:
            f.seek(start)
            data = f.read((size - start) // 2)
        with open(LOG, "a") as log:
            log.write("%s %s %d\n" % (path, rng, len(data)))
        self.close_connection = True
        try:
            self.wfile.write(data)
            self.wfile.flush()
        except OSError:
            pass


    def error_body(self, path, status, full):
        size = os.path.getsize(full) if os.path.isfile(full) else 1 << 20
        rng = self.headers.get("Range", "")
        r = re.match(r"bytes=(\d+)-$", rng)
        start = int(r.group(1)) if r else 0
        self.send_response(status)
        self.send_header("Content-Range", "bytes %d-%d/%d" % (start, size - 1, size))
        self.send_header("Content-Length", str(size - start))
        self.send_header("Connection", "close")
        self.end_headers()
        left = size - start
        sent = 0
        try:
            while left > 0:
                n = min(left, 16384)
                self.wfile.write(b"E" * n)
                self.wfile.flush()
                left -= n
                sent += n
        except OSError:
            pass
        with open(LOG, "a") as log:
            log.write("%s %s %d\n" % (path, rng, sent))
        self.close_connection = True


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[2], "w") as f:
    f.write(str(server.server_address[1]))
server.serve_forever()
