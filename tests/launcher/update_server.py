#!/usr/bin/python3
"""Serves the files of a folder over HTTPS (or plain HTTP without --cert) on loopback.

Prints "PORT <n>" once it listens, then one line "GET <path>" per request it answers.
A path starting with "/cut/" serves the rest of the path with its full Content-Length
but only half of its bytes, then closes the connection.
"""
import argparse
import http.server
import os
import shutil
import socketserver
import ssl
import sys
import urllib.parse


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--host', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=0)
    parser.add_argument('--cert')
    parser.add_argument('--key')
    args = parser.parse_args()
    root = os.path.realpath(args.root)

    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)

    class Handler(http.server.BaseHTTPRequestHandler):
        def setup(self):
            if context is not None:
                self.request.settimeout(30)
                self.request = context.wrap_socket(self.request, server_side=True)
            super().setup()

        def log_message(self, *a):
            pass

        def do_GET(self):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            cut = path.startswith('/cut/')
            if cut:
                path = path[len('/cut'):]
            local = os.path.realpath(os.path.join(root, path.lstrip('/')))
            print('GET ' + self.path, flush=True)
            if not local.startswith(root + os.sep) or not os.path.isfile(local):
                self.send_error(404)
                return
            size = os.path.getsize(local)
            self.send_response(200)
            self.send_header('Content-Type', 'application/octet-stream')
            self.send_header('Content-Length', str(size))
            self.end_headers()
            with open(local, 'rb') as f:
                if cut:
                    self.wfile.write(f.read(size // 2))
                    self.close_connection = True
                else:
                    shutil.copyfileobj(f, self.wfile, 1 << 20)

    class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
        daemon_threads = True
        allow_reuse_address = True

        def handle_error(self, request, client_address):
            pass  # refused handshakes and dropped clients are expected in tests

    server = Server((args.host, args.port), Handler)
    print('PORT %d' % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    sys.exit(main())
