#!/usr/bin/python3
"""kvpatchserver --root DIR [--port N] [--throttle NAME] [--trickle NAME]

Serves the files directly in DIR over HTTPS on 127.0.0.1, for the patch programs' tests and for
trying them by hand. Python's own HTTP server answers; only its path translation is narrowed: a
plain file name of a regular file directly in DIR is served, anything else ("/", "\\", "..",
their encoded forms, folders, symbolic links, missing names) gets 404.

At start a one-day self-signed certificate for IP:127.0.0.1 and DNS:localhost is made with
`openssl req -x509` in a private temporary folder, and one line is printed:
    kvpatchserver url=https://127.0.0.1:PORT/ ca=FILE
Clients trust FILE (for example KV_HTTP_CA_FILE=FILE). Each request is logged on stderr. SIGINT or
SIGTERM stops the server and removes the folder with the key. Port 0 lets the system choose.
--throttle NAME (repeatable) sends that file in pieces of 1 KiB, 50 ms apart: a slow server, so a
client can be stopped in the middle of a download.
--trickle NAME (repeatable) sends that file one byte a second: a server that keeps a transfer alive
without ever finishing it, so stopping the client must not wait for the server.
"""

import argparse
import functools
import http.server
import os
import shutil
import signal
import ssl
import stat
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse


def make_certificate(folder):
    """A fresh P-256 key and a self-signed certificate in folder; (certificate, key) paths."""
    cert = os.path.join(folder, "ca.pem")
    key = os.path.join(folder, "key.pem")
    subprocess.run(
        ["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
         "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
         "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
         "-keyout", key, "-out", cert],
        check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return cert, key


def served_name(request_path):
    """The file name a request path asks for, or None when it is not one plain name."""
    raw = urllib.parse.urlsplit(request_path).path
    if not raw.startswith("/"):
        return None
    raw = raw[1:]
    try:
        name = urllib.parse.unquote(raw, errors="strict")
    except UnicodeDecodeError:
        return None
    for text in (raw, name):
        if not text or text in (".", "..") or "/" in text or "\\" in text or ".." in text or "\0" in text:
            return None
    return name


class PatchFileHandler(http.server.SimpleHTTPRequestHandler):
    timeout = 30  # a client that stops talking frees its thread
    throttled = frozenset()  # file names sent slowly
    trickled = frozenset()  # file names sent a byte a second

    def copyfile(self, source, outputfile):
        name = served_name(self.path)
        if name in self.trickled:
            piece_size, pause = 1, 1.0
        elif name in self.throttled:
            piece_size, pause = 1024, 0.05
        else:
            super().copyfile(source, outputfile)
            return
        while True:
            piece = source.read(piece_size)
            if not piece:
                return
            outputfile.write(piece)
            outputfile.flush()
            time.sleep(pause)

    def translate_path(self, path):
        name = served_name(path)
        if name is not None:
            full = os.path.join(self.directory, name)
            try:
                mode = os.lstat(full).st_mode
            except OSError:
                mode = 0
            if stat.S_ISREG(mode):
                return full
        # A name that never exists: the base class answers 404.
        return os.path.join(self.directory, "\x01not-served\x01", "missing")


class PatchServer(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        # A refused handshake or a client gone mid-answer: one line, not a traceback.
        error = sys.exc_info()[1]
        print(f"{client_address[0]} - - connection ended: {error}", file=sys.stderr, flush=True)


def main():
    parser = argparse.ArgumentParser(prog="kvpatchserver", description="HTTPS file server on 127.0.0.1")
    parser.add_argument("--root", required=True, help="folder whose files are served")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free port)")
    parser.add_argument("--throttle", action="append", default=[], metavar="NAME",
                        help="send this file in 1 KiB pieces, 50 ms apart")
    parser.add_argument("--trickle", action="append", default=[], metavar="NAME",
                        help="send this file one byte a second")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    if not os.path.isdir(root):
        print(f"kvpatchserver: {args.root} is not a folder", file=sys.stderr)
        return 2
    if not 0 <= args.port <= 65535:
        print(f"kvpatchserver: port {args.port} is out of range", file=sys.stderr)
        return 2

    stop = threading.Event()
    for signum in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signum, lambda *_: stop.set())

    folder = tempfile.mkdtemp(prefix="kvpatchserver-")  # 0700: the key stays private
    try:
        try:
            cert, key = make_certificate(folder)
        except (OSError, subprocess.CalledProcessError) as error:
            detail = getattr(error, "stderr", b"") or b""
            print(f"kvpatchserver: no certificate: {error} {detail.decode(errors='replace').strip()}",
                  file=sys.stderr)
            return 1
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        PatchFileHandler.throttled = frozenset(args.throttle)
        PatchFileHandler.trickled = frozenset(args.trickle)
        handler = functools.partial(PatchFileHandler, directory=root)
        try:
            server = PatchServer(("127.0.0.1", args.port), handler)
        except OSError as error:
            print(f"kvpatchserver: cannot listen on 127.0.0.1:{args.port}: {error}", file=sys.stderr)
            return 1
        # The handshake happens in the request's thread, on its first read, not in the accept loop.
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
        port = server.server_address[1]
        print(f"kvpatchserver url=https://127.0.0.1:{port}/ ca={cert}", flush=True)
        thread = threading.Thread(target=server.serve_forever, daemon=True)
        thread.start()
        stop.wait()
        server.shutdown()
        server.server_close()
        return 0
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
