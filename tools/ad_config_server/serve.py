#!/usr/bin/env python3
"""A local ad-configuration server for testers: answers the game's configuration request with a
JSON file over HTTPS, using a certificate it makes itself, and logs each request.

    tools/ad_config_server/serve.py --reply tools/ad_config_server/sample_reply.json
    build/debug/pebblewick --ad-server https://127.0.0.1:8443 --ad-ca /tmp/pebblewick-ads/cert.pem

The first line on standard output is "serving https://127.0.0.1:PORT ca=CERT" (the tests read it).
"""
import argparse
import http.server
import json
import os
import ssl
import subprocess
import sys
import threading


def make_certificate(cert_dir):
    """A self-signed certificate for 127.0.0.1 and localhost, made once per folder."""
    os.makedirs(cert_dir, exist_ok=True)
    cert = os.path.join(cert_dir, "cert.pem")
    key = os.path.join(cert_dir, "key.pem")
    if not (os.path.exists(cert) and os.path.exists(key)):
        subprocess.run(
            ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
             "-nodes", "-days", "30", "-subj", "/CN=Pebblewick test ad server",
             "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
             "-addext", "basicConstraints=critical,CA:TRUE",
             "-keyout", key, "-out", cert],
            check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--reply", help="file whose bytes are the reply body (default: empty body)")
    ap.add_argument("--status", type=int, default=200, help="HTTP status of the reply")
    ap.add_argument("--hang", action="store_true", help="read the request, then never answer")
    ap.add_argument("--port", type=int, default=8443, help="port on 127.0.0.1 (0: any free one)")
    ap.add_argument("--cert-dir", default="/tmp/pebblewick-ads", help="where cert.pem and key.pem live")
    ap.add_argument("--log", help="also append each request to this file as one JSON line")
    args = ap.parse_args()

    body = b""
    if args.reply:
        with open(args.reply, "rb") as f:
            body = f.read()
    cert, key = make_certificate(args.cert_dir)
    log_lock = threading.Lock()
    hang = threading.Event()

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_POST(self):
            length = int(self.headers.get("Content-Length") or 0)
            data = self.rfile.read(length).decode("utf-8", "replace")
            entry = {"method": self.command, "path": self.path, "body": data,
                     "content_type": self.headers.get("Content-Type", "")}
            with log_lock:
                print("request:", json.dumps(entry), file=sys.stderr, flush=True)
                if args.log:
                    with open(args.log, "a") as f:
                        f.write(json.dumps(entry) + "\n")
            if args.hang:
                hang.wait()  # until the server is stopped
                return
            self.send_response(args.status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        do_GET = do_POST

        def log_message(self, fmt, *a):
            print("server:", fmt % a, file=sys.stderr, flush=True)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("serving https://127.0.0.1:%d ca=%s" % (server.server_address[1], cert), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
