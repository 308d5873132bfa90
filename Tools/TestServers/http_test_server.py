#!/usr/bin/env python3
"""Local HTTP and HTTPS server for the tests, with fault knobs.

Listens on 127.0.0.1 only, on free ports, and prints one line per listener before serving:
    LISTENING <port>          plain HTTP
    LISTENING_TLS <port>      HTTPS, with --tls-dir
    READY
With --tls-dir DIR it first makes a throw-away certificate authority and a server certificate
for 127.0.0.1 in DIR with openssl (ca.pem signed the server certificate, untrusted-ca.pem
signed nothing).

It stops when its standard input closes (--exit-on-stdin-eof) and in any case after
--max-seconds. Every wait and every body it sends is bounded.

Routes are plain functions registered with @route(path); a handler gets the request and
answers through it. Add routes for new services in this file or in a module that imports it.
"""

import argparse
import base64
import hmac
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse
import zlib

MAX_SLEEP_SECONDS = 30.0
MAX_BODY_BYTES = 256 * 1024 * 1024
MAX_REQUEST_BODY_BYTES = 16 * 1024 * 1024
CHUNK_BYTES = 64 * 1024
PATTERN = b"0123456789abcdef"

ROUTES = {}
stopping = threading.Event()

# The social score service's key: from the environment, else the repository's test value.
SCORE_KEY_VARIABLE = "SKYRALLY_SOCIAL_SCORE_KEY"
TEST_SECRETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test-secrets.json")
SCORE_KEY_HEADER = "X-Score-Key"


def route(path):
    """Registers a handler for a path; a path ending in "/" also takes everything below it."""
    def register(handler):
        ROUTES[path] = handler
        return handler
    return register


def find_route(path):
    """The exact route, else the longest prefix route above the path."""
    if path in ROUTES:
        return ROUTES[path]
    prefixes = [prefix for prefix in ROUTES if prefix.endswith("/") and path.startswith(prefix)]
    return ROUTES[max(prefixes, key=len)] if prefixes else None


def pattern_bytes(size):
    """The bytes every sized route sends: PATTERN repeated, cut to size."""
    whole, rest = divmod(size, len(PATTERN))
    return PATTERN * whole + PATTERN[:rest]


def bounded_sleep(seconds):
    stopping.wait(min(max(seconds, 0.0), MAX_SLEEP_SECONDS))


class Request:
    """What a route sees: the parsed request and helpers to answer it."""

    def __init__(self, handler, method, body):
        self.handler = handler
        self.method = method
        self.body = body
        parsed = urllib.parse.urlsplit(handler.path)
        self.path = parsed.path
        self.query = {k: v[-1] for k, v in urllib.parse.parse_qs(parsed.query, keep_blank_values=True).items()}
        self.headers = handler.headers

    def int_arg(self, name, default, low=0, high=MAX_BODY_BYTES):
        try:
            value = int(self.query.get(name, default))
        except ValueError:
            value = default
        return min(max(value, low), high)

    def start(self, status, headers=(), length=None):
        self.handler.send_response(status)
        for name, value in headers:
            self.handler.send_header(name, value)
        if length is not None:
            self.handler.send_header("Content-Length", str(length))
        self.handler.end_headers()

    def write(self, data):
        if self.method != "HEAD" and data:
            self.handler.wfile.write(data)
            self.handler.wfile.flush()

    def reply(self, status, body=b"", headers=(), content_type="application/json"):
        if isinstance(body, str):
            body = body.encode()
        if status in (204, 304):
            body = b""
        extra = list(headers)
        if content_type and body:
            extra.append(("Content-Type", content_type))
        self.start(status, extra, len(body))
        self.write(body)


@route("/echo")
def echo(request):
    """The request as received: method, path, headers in order and case, body in base64."""
    answer = {
        "method": request.method,
        "path": request.handler.path,
        "headers": [[name, value] for name, value in request.headers.items()],
        "body_base64": base64.b64encode(request.body).decode(),
    }
    request.reply(200, json.dumps(answer))


@route("/status/")
def status(request):
    try:
        code = int(request.path.rsplit("/", 1)[1])
    except ValueError:
        code = 400
    code = code if 100 <= code <= 599 else 400
    request.reply(code, request.query.get("body", json.dumps({"status": code})))


@route("/etag")
def etag(request):
    tag = request.query.get("tag", '"skyrally"')
    if request.headers.get("If-None-Match") == tag:
        request.reply(304, headers=[("ETag", tag)])
    else:
        request.reply(200, "tagged body", headers=[("ETag", tag)], content_type="text/plain")


@route("/redirect")
def redirect(request):
    """n hops of 302, each with its own headers, ending at "to" or at a final 200."""
    hops = request.int_arg("n", 1, 0, 100)
    target = request.query.get("to", "")
    if hops == 0:
        request.reply(200, "redirected", headers=[("X-Final", "yes")], content_type="text/plain")
        return
    if hops == 1 and target:
        location = target
    else:
        location = "/redirect?" + urllib.parse.urlencode({"n": hops - 1, "to": target})
    request.reply(302, headers=[("Location", location), ("X-Hop", str(hops))])


@route("/redirect-to")
def redirect_to(request):
    request.reply(302, headers=[("Location", request.query.get("url", "/echo"))])


@route("/deflate")
def deflate(request):
    """A sized body, deflated when the client accepts deflate."""
    body = pattern_bytes(request.int_arg("size", 4096))
    headers = [("X-Plain-Length", str(len(body)))]
    if "deflate" in request.headers.get("Accept-Encoding", ""):
        body = zlib.compress(body)
        headers.append(("Content-Encoding", "deflate"))
    request.reply(200, body, headers=headers, content_type="application/octet-stream")


@route("/big")
def big(request):
    size = request.int_arg("size", 1024 * 1024)
    request.start(200, [("Content-Type", "application/octet-stream")], size)
    sent = 0
    while sent < size and not stopping.is_set():
        chunk = pattern_bytes(min(CHUNK_BYTES, size - sent))
        request.write(chunk)
        sent += len(chunk)


@route("/delay")
def delay(request):
    """Waits before the headers, then sends the body at a trickle."""
    bounded_sleep(request.int_arg("before_headers_ms", 0, 0, 60000) / 1000.0)
    size = request.int_arg("size", 64)
    rate = request.int_arg("trickle_bytes_per_s", 0, 0, MAX_BODY_BYTES)
    request.start(200, [("Content-Type", "application/octet-stream")], size)
    started = time.monotonic()
    sent = 0
    while sent < size and not stopping.is_set():
        if rate:
            step = max(1, min(rate // 10, size - sent))
            bounded_sleep(max(0.0, (sent + step) / rate - (time.monotonic() - started)))
            if time.monotonic() - started > MAX_SLEEP_SECONDS:
                break
        else:
            step = size - sent
        request.write(pattern_bytes(step))
        sent += step


@route("/drop")
def drop(request):
    """Promises twice what it sends, then closes the connection."""
    after = request.int_arg("after_bytes", 16)
    request.start(200, [("Content-Type", "application/octet-stream")], after * 2 + 1)
    request.write(pattern_bytes(after))
    request.handler.close_connection = True
    request.handler.connection.shutdown(socket.SHUT_RDWR)


@route("/headers")
def headers(request):
    """Repeated and mixed-case header names."""
    request.reply(200, "headers", content_type="text/plain", headers=[
        ("X-Multi", "first"), ("x-multi", "second"), ("X-MiXeD-Case", "mixed"),
        ("ETag", 'W/"weak-tag"')])


class ScoreService:
    """The social score service: each player's last posted score per map, kept as posted (any
    JSON value), so that a test can make it answer whatever it needs. Requests carry the
    service key in the X-Score-Key header; others are refused with 403."""

    def __init__(self):
        self.lock = threading.Lock()
        self.scores = {}  # map name -> {player id: score}
        self.key = os.environ.get(SCORE_KEY_VARIABLE, "")
        if not self.key:
            with open(TEST_SECRETS) as secrets:
                self.key = json.load(secrets).get("social_score_key", "")

    def allowed(self, request):
        given = request.headers.get(SCORE_KEY_HEADER, "").encode()
        if self.key and hmac.compare_digest(given, self.key.encode()):
            return True
        request.reply(403, json.dumps({"error": "bad score key"}))
        return False

    def post(self, request):
        """POST {"fbid", "map", "score"}: keeps the score; the reply has no body."""
        try:
            posted = json.loads(request.body)
            player, map_name, score = str(posted["fbid"]), str(posted.get("map", "")), posted["score"]
        except (ValueError, KeyError, TypeError):
            request.reply(400, json.dumps({"error": "expected fbid, map and score"}))
            return
        with self.lock:
            self.scores.setdefault(map_name, {})[player] = score
        request.reply(200)

    def score(self, request):
        """GET ?fbid=&map=: {"fbid", "map", "score"}; a player without a score gets the map only."""
        player, map_name = request.query.get("fbid", ""), request.query.get("map", "")
        answer = {"map": map_name}
        with self.lock:
            if player in self.scores.get(map_name, {}):
                answer.update(fbid=player, score=self.scores[map_name][player])
        request.reply(200, json.dumps(answer))

    def maps_scores(self, request):
        """GET ?maps=a,b&fbids=x,y: {"results": {map: {player: score}}} for the scores kept."""
        names = lambda key: [name for name in request.query.get(key, "").split(",") if name]
        results = {}
        with self.lock:
            for map_name in names("maps"):
                kept = self.scores.get(map_name, {})
                results[map_name] = {player: kept[player] for player in names("fbids") if player in kept}
        request.reply(200, json.dumps({"results": results}))


score_service = ScoreService()


@route("/scores/postscore")
def post_score(request):
    if score_service.allowed(request):
        score_service.post(request)


@route("/scores/getscore")
def get_score(request):
    if score_service.allowed(request):
        score_service.score(request)


@route("/scores/getMapsScores")
def get_maps_scores(request):
    if score_service.allowed(request):
        score_service.maps_scores(request)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = MAX_SLEEP_SECONDS
    server_version = "SkyrallyTestServer/1"

    def log_message(self, format, *args):
        if self.server.verbose:
            sys.stderr.write("http_test_server: " + format % args + "\n")

    def answer(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        if length > MAX_REQUEST_BODY_BYTES:
            self.send_error(413)
            return
        body = self.rfile.read(length) if length else b""
        request = Request(self, method, body)
        handler = find_route(request.path)
        if handler is None:
            request.reply(404, json.dumps({"error": "no route"}))
            return
        try:
            handler(request)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True

    def do_GET(self):
        self.answer("GET")

    def do_POST(self):
        self.answer("POST")

    def do_HEAD(self):
        self.answer("HEAD")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False

    def __init__(self, tls_context, verbose):
        super().__init__(("127.0.0.1", 0), Handler)
        self.tls_context = tls_context
        self.verbose = verbose

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a stalled client blocks nobody.
        if self.tls_context:
            request.settimeout(MAX_SLEEP_SECONDS)
            try:
                request = self.tls_context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(folder):
    """A test CA, a server certificate it signs for 127.0.0.1, and an unrelated CA."""
    path = lambda name: os.path.join(folder, name)
    with open(path("ca.cnf"), "w") as f:
        f.write("[req]\ndistinguished_name=dn\nx509_extensions=ca\nprompt=no\n[dn]\nCN=Skyrally Test CA\n"
                "[ca]\nbasicConstraints=critical,CA:TRUE\nkeyUsage=critical,keyCertSign,cRLSign\n"
                "subjectKeyIdentifier=hash\n")
    with open(path("server.cnf"), "w") as f:
        f.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature\nextendedKeyUsage=serverAuth\n"
                "subjectAltName=IP:127.0.0.1\n")
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for name in ("ca", "untrusted-ca"):
        openssl("req", "-x509", *key, "-keyout", path(name + ".key"), "-out", path(name + ".pem"),
                "-days", "2", "-config", path("ca.cnf"))
    openssl("req", "-new", *key, "-keyout", path("server.key"), "-out", path("server.csr"),
            "-subj", "/CN=127.0.0.1")
    openssl("x509", "-req", "-in", path("server.csr"), "-CA", path("ca.pem"), "-CAkey", path("ca.key"),
            "-set_serial", "1", "-days", "2", "-extfile", path("server.cnf"), "-out", path("server.pem"))
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(path("server.pem"), path("server.key"))
    return context


def serve(server):
    thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
    thread.start()
    return thread


def make_parser(description=__doc__):
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--tls-dir", help="make certificates here and also serve HTTPS")
    parser.add_argument("--exit-on-stdin-eof", action="store_true", help="stop when standard input closes")
    parser.add_argument("--max-seconds", type=float, default=900.0, help="stop after this long in any case")
    parser.add_argument("--verbose", action="store_true", help="log every request to standard error")
    return parser


def start(args):
    """Starts the listeners and prints their LISTENING lines; returns [(label, server)]."""
    servers = [("LISTENING", Server(None, args.verbose))]
    if args.tls_dir:
        servers.append(("LISTENING_TLS", Server(make_certificates(args.tls_dir), args.verbose)))
    for label, server in servers:
        serve(server)
        print(label, server.server_address[1], flush=True)
    return servers


def run_until_stopped(args, servers):
    """Prints READY, then serves until standard input closes (when asked) or the time is up."""
    print("READY", flush=True)
    if args.exit_on_stdin_eof:
        threading.Thread(target=lambda: (sys.stdin.buffer.read(), stopping.set()), daemon=True).start()
    stopping.wait(args.max_seconds)
    stopping.set()
    for _, server in servers:
        server.shutdown()
        server.server_close()


def main():
    args = make_parser().parse_args()
    run_until_stopped(args, start(args))


if __name__ == "__main__":
    main()
