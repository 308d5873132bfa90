#!/usr/bin/env python3
"""Local stand-in for the game's web services, over http_test_server.py's listeners (loopback,
free ports, HTTPS with a certificate authority made for the run, bounded waits).

The client key comes from the environment variable SKYRALLY_WM_CLIENT_KEY, never from the
command line; without it the test value of test-secrets.json beside this file is used. The key
is never logged. Each request envelope is checked: its shape, its signature under the key, and a
nonce not seen before in the same client run (a run is the nonce's last two numbers). Replies are
signed with the key; errors are error envelopes with a status other than 200.

Routes: POST /utility/time and the time service's root /time answer {"date":{"time":<ms>}};
POST /payment/apple/attribution checks that its signed data is exactly {"sessionid":"<digits>",
"token":"<text>"} and a line feed (400 otherwise) and answers {}; any other path is a 404 error
envelope.

The analytics host /analytics takes POST /analytics/<source>/mobile/<Table> from the uploader: the
headers DNT, wm-appid, wm-skuid and wm-sessionid (which may be empty), and a JSON object whose
members come in the uploader's order, all strings but the last, "session_id", an integer:
sku_addval (the analytics key), userId, created_at ("YYYY-MM-DD hh:mm:ss"), source_game (the game
id, on every source but the game's own), app_version_number (digits), then the event's
parameters. It answers {"send":true}, or {"send":false,"error":"disabled"} for a table in the
knob analytics_disabled, or 400 with the problem for anything malformed. The analytics key comes
from SKYRALLY_ANALYTICS_KEY, else from test-secrets.json. --services-out FILE writes a services file naming the hosts
(environments 0 and 1 over HTTP, 2 and 3 over HTTPS) and the CA bundle; --log FILE gets one JSON
line per request.

The static host /static/ answers GET and HEAD of any file below its published folder (--publish,
by default the folder "published" beside this file) and of the public files of the storage, with a
strong entity tag (a weak one with the knob weak_etags) and 304 for a matching If-None-Match.

Published documents are read at each request, so a test may swap them between two, and may write
{{STATIC}} for this server's static base: the SKU build
map <publish>/appdocs/<app>/appdocs/skuBranch.json is served at /static/appdocs/<app>/appdocs/skuBranch
and each settings branch <publish>/skusettings/<branch>.json at
/static/wmapi/skusettings/<MD5 of "9_902<branch>">.json, wrapped as {"settings": ...}, both as signed
envelopes (so the signature knob corrupts them too). The settings gain the "events" of the event
calendar <publish>/calendar.json for the server's now (event_calendar.py), so they travel with its
clock. The cross-promotion index
<publish>/appdocs/4/appdocs/xpromo.json is served at /static/appdocs/4/appdocs/xpromo and each app's
promotion file <publish>/appdocs/<app>/appdocs/cross_promotion.json at
/static/appdocs/<app>/appdocs/cross_promotion, as plain JSON; the pictures they name are files of
the folder (the shipped ones drawn by "skyart --picture" from the recipes in art/ beside this file).

The storage keeps files per app and owner in its state folder (--state-dir; by default a folder of
the run): POST /storage/load takes {"filename","includeBody","owner"} and answers the stored-file
record (its data, base64 of the zlib stream, only with includeBody; 403 for a file it does not hold
or that is another owner's private one); POST /storage/save and /storage/save/buffer take the data
of the signed-in user's file and answer its record with a new entity tag per save. A session token
names its user through the knob sessions; a save without one is refused (401).

Knobs, as flags and as members of a JSON object posted to /_control (loopback only; the reply
holds the knobs in force):
  status         {"/utility/time": 500}: the route answers that status with an error envelope; a
                 static file's path fails that file, "/static" every one
  not_available  N: the next N requests are answered "ERR_API_IS_NOT_AVAILABLE" (503)
  signature      "bad" or "upper": replies carry a wrong or an upper-case signature ("": good)
  error_200      N: the next N replies are error envelopes with status 200, without data or sig
  delay_ms       each web-API reply waits this long first (at most 30 s)
  skew_ms        the server's clock runs this far ahead of the machine's (negative: behind)
  time_ms        the server's clock reads this now and runs on from there (null: the machine's)
  analytics_disabled  ["SetLanguage", ...]: the analytics tables answered "disabled"
  no_etag        true: static replies carry no ETag header
  weak_etags     true: static replies carry weak entity tags (W/"...")
  sessions       {"<session token>": "<user id>"}: the signed-in users of the storage
  minimum_version  N: the served settings' "versions" become {"minimum": N}, so the game finds
                 itself too old when N is above its version (null: as published)
A posted "server_copy" {"app": "9", "owner": "u42", "filename": "p.dat", "text": "..."} is no knob:
it saves that text as the owner's file at once, as another device would.

The account pages GET /sdk/ (the login page) and /sdk/profile.html (the profile page) are small
HTML pages whose title and links (<a id="..." href="...">) the game's page view shows. Their links
are the page events of the login-page bridge: linking a provider (/sdk/linking?provider=apple) and
its result (/sdk/linked?data=...), a restore (/sdk/restored) and the login of an existing user
(/sdk/login?data=...), the close (/sdk/close), an outside site, and the other account page. A
page names its loaded event in <meta name="loaded-event" content="/sdk/loaded">, where the page's
own script would navigate once it has loaded. Any other path below /sdk/ is a 404 page.
"""

import base64
import datetime
import hashlib
import hmac
import json
import os
import shutil
import sys
import tempfile
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import http_test_server as base  # noqa: E402
from event_calendar import with_calendar_events  # noqa: E402
from http_test_server import route  # noqa: E402

KEY_VARIABLE = "SKYRALLY_WM_CLIENT_KEY"
ANALYTICS_KEY_VARIABLE = "SKYRALLY_ANALYTICS_KEY"
GAME_ID = "zlt5"
ANALYTICS_HEADERS = ("DNT", "wm-appid", "wm-skuid", "wm-sessionid")
TEST_SECRETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test-secrets.json")
NOT_AVAILABLE = "ERR_API_IS_NOT_AVAILABLE"
TIME_ROUTES = ("/utility/time", "/time")
STATIC_PREFIX = "/static/"
PUBLISHED = os.path.join(os.path.dirname(os.path.abspath(__file__)), "published")
# Published settings: <publish>/skusettings/<branch>.json, named for the game's app 9 and SKU 902.
SETTINGS_FOLDER = "skusettings"
SETTINGS_IDENTITY = "9_902"
# The cross-promotion index is published under this app's documents.
CROSS_PROMOTION_INDEX_APP = "4"
MAX_STORED_BYTES = 16 * 1024 * 1024


class Knobs:
    """The fault knobs, shared by the request threads."""

    NAMES = ("status", "not_available", "signature", "error_200", "delay_ms", "skew_ms", "time_ms",
             "analytics_disabled", "no_etag", "weak_etags", "sessions", "minimum_version")

    def __init__(self):
        self.lock = threading.Lock()
        self.status = {}
        self.not_available = 0
        self.signature = ""
        self.error_200 = 0
        self.delay_ms = 0
        self.skew_ms = 0
        self.time_ms = None
        self.time_set_at = 0.0
        self.analytics_disabled = []
        self.no_etag = False
        self.weak_etags = False
        self.sessions = {}
        self.minimum_version = None

    def state(self):
        with self.lock:
            return {name: getattr(self, name) for name in self.NAMES}

    def apply(self, changes):
        """Sets the knobs named in changes; returns an error text, or None."""
        checked = {}
        for name, value in changes.items():
            problem = self.check(name, value)
            if problem:
                return problem
            checked[name] = value
        with self.lock:
            for name, value in checked.items():
                if name == "time_ms":
                    self.time_set_at = time.monotonic()
                setattr(self, name, value)
        return None

    @staticmethod
    def check(name, value):
        is_int = isinstance(value, int) and not isinstance(value, bool)
        if name == "status":
            ok = isinstance(value, dict) and all(
                isinstance(k, str) and isinstance(v, int) and 200 <= v <= 599 for k, v in value.items())
        elif name == "signature":
            ok = value in ("", "bad", "upper")
        elif name in ("not_available", "error_200", "delay_ms"):
            ok = is_int and value >= 0
        elif name == "skew_ms":
            ok = is_int
        elif name in ("time_ms", "minimum_version"):
            ok = value is None or (is_int and value >= 0)
        elif name == "analytics_disabled":
            ok = isinstance(value, list) and all(isinstance(v, str) for v in value)
        elif name in ("no_etag", "weak_etags"):
            ok = isinstance(value, bool)
        elif name == "sessions":
            ok = isinstance(value, dict) and all(isinstance(k, str) and is_plain(v) for k, v in value.items())
        else:
            return "unknown knob " + json.dumps(name)
        return None if ok else "bad value for " + name

    def now_ms(self):
        with self.lock:
            if self.time_ms is None:
                now = int(time.time() * 1000)
            else:
                now = self.time_ms + int((time.monotonic() - self.time_set_at) * 1000)
            return now + self.skew_ms

    def take(self, name):
        """Uses one of a counted knob's replies; True when one was left."""
        with self.lock:
            left = getattr(self, name)
            if left > 0:
                setattr(self, name, left - 1)
            return left > 0


class Services:
    """Everything the routes share: the key, the knobs, the nonces seen and the request log."""

    def __init__(self, key, analytics_key, log_path, state_dir, publish_dir):
        self.key = key
        self.analytics_key = analytics_key
        self.storage = Storage(os.path.join(state_dir, "storage"))
        self.publish_dir = os.path.realpath(publish_dir)
        self.knobs = Knobs()
        self.nonces = {}
        self.nonce_lock = threading.Lock()
        self.log_lock = threading.Lock()
        if log_path:
            os.makedirs(os.path.dirname(os.path.abspath(log_path)), exist_ok=True)
        self.log = open(log_path, "w", buffering=1) if log_path else None

    def record(self, entry):
        if self.log:
            with self.log_lock:
                self.log.write(json.dumps(entry, sort_keys=True) + "\n")

    def first_use(self, nonce):
        """False when the nonce was already used in its client run."""
        counter, run = nonce.split(":", 1)
        with self.nonce_lock:
            seen = self.nonces.setdefault(run, set())
            if counter in seen:
                return False
            seen.add(counter)
            return True

    def sign(self, data):
        return hmac.new(self.key.encode(), data.encode(), hashlib.sha1).hexdigest()


def is_plain(name):
    """A name that may be one element of a stored file's path."""
    return isinstance(name, str) and name not in ("", ".", "..") and not any(
        c in "/\\" or ord(c) < 0x20 or ord(c) == 0x7f for c in name)


class Storage:
    """The storage's files, <state>/<app>/<owner>/<file>, each with "<file>.meta" holding its
    entity tag and whether it is public. Every save gets a new tag, even for the same bytes."""

    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()

    def path(self, app, owner, filename):
        if not all(is_plain(part) for part in (app, owner, filename)):
            raise BadData("app, owner and filename must be plain names")
        return os.path.join(self.folder, app, owner, filename)

    def load(self, app, owner, filename):
        """(bytes, meta) of the file, or None when it holds none."""
        path = self.path(app, owner, filename)
        with self.lock:
            try:
                with open(path, "rb") as f:
                    content = f.read()
                with open(path + ".meta") as f:
                    meta = json.load(f)
            except (OSError, ValueError):
                return None
        return content, meta

    def save(self, app, owner, filename, content, is_public):
        path = self.path(app, owner, filename)
        tag = '"%x-%s"' % (time.time_ns(), hashlib.md5(content).hexdigest()[:8])
        with self.lock:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            replace_file(path, content)
            replace_file(path + ".meta", json.dumps({"etag": tag, "isPublic": is_public}).encode())
        return tag


def replace_file(path, content):
    temporary = path + ".tmp"
    with open(temporary, "wb") as f:
        f.write(content)
    os.replace(temporary, path)


services = None


def error_envelope(kind, reason, fix=""):
    return {"error": {"type": kind, "details": {"reason": reason, "fix": fix}}}


def is_nonce(text):
    parts = text.split(":")
    return len(parts) == 3 and all(part.isdigit() for part in parts)


def read_envelope(body):
    """The envelope's auth, data and nonce, or an error text."""
    try:
        envelope = json.loads(body)
    except ValueError:
        return None, "the body is not JSON"
    if not isinstance(envelope, dict) or set(envelope) != {"auth", "data", "nonce", "sig"}:
        return None, "the envelope needs exactly auth, data, nonce and sig"
    auth = envelope["auth"]
    if not isinstance(auth, dict) or set(auth) != {"appID", "device", "session", "skuID"}:
        return None, "auth needs exactly appID, device, session and skuID"
    if not all(isinstance(auth[k], int) and not isinstance(auth[k], bool) for k in ("appID", "skuID")):
        return None, "appID and skuID are integers"
    if not all(auth[k] is None or isinstance(auth[k], str) for k in ("device", "session")):
        return None, "device and session are strings or null"
    if not all(isinstance(envelope[k], str) for k in ("data", "nonce", "sig")):
        return None, "data, nonce and sig are strings"
    if not is_nonce(envelope["nonce"]):
        return None, "the nonce is not counter:creation:boot"
    return envelope, None


def answer(request, status, reply, entry):
    entry["status"] = status
    services.record(entry)
    request.reply(status, json.dumps(reply, separators=(",", ":")))


def signed_reply(data):
    text = json.dumps(data, separators=(",", ":"), sort_keys=True)
    sig = services.sign(text)
    mode = services.knobs.state()["signature"]
    if mode == "bad":
        sig = services.sign(text + " ")
    elif mode == "upper":
        sig = sig.upper()
    return {"error": None, "data": text, "sig": sig}


def web_api(request, handler):
    """Checks the envelope, applies the knobs, then answers with the route's signed data."""
    entry = {"path": request.path, "method": request.method, "time_ms": services.knobs.now_ms()}
    base.bounded_sleep(services.knobs.state()["delay_ms"] / 1000.0)
    if request.method != "POST":
        return answer(request, 405, error_envelope("ERR_METHOD", "web-API requests are POSTs"), entry)
    envelope, problem = read_envelope(request.body)
    if problem:
        return answer(request, 400, error_envelope("ERR_BAD_REQUEST", problem), entry)
    entry["nonce"] = envelope["nonce"]
    token = envelope["auth"]["session"] or ""
    expected = hashlib.md5((token + services.key + envelope["data"] + envelope["nonce"]).encode()).hexdigest()
    if not hmac.compare_digest(expected, envelope["sig"]):
        return answer(request, 401, error_envelope("ERR_INVALID_SIGNATURE", "The request signature does not match",
                                                   "Sign with the client key the service knows"), entry)
    if not services.first_use(envelope["nonce"]):
        return answer(request, 409, error_envelope("ERR_NONCE_REUSED", "This nonce was already used"), entry)
    status = services.knobs.state()["status"].get(request.path)
    if status and status != 200:
        return answer(request, status, error_envelope("ERR_STATUS_KNOB", "status %d set by the test" % status), entry)
    if services.knobs.take("not_available"):
        return answer(request, 503, error_envelope("ERR_SERVICE", NOT_AVAILABLE), entry)
    if services.knobs.take("error_200"):
        return answer(request, 200, error_envelope("ERR_TEST", "an error envelope with status 200"), entry)
    if handler is None:
        return answer(request, 404, error_envelope("ERR_NO_ROUTE", "no route " + request.path), entry)
    try:
        data = handler(envelope)
    except BadData as problem:
        entry["problem"] = str(problem)
        return answer(request, 400, error_envelope("ERR_BAD_DATA", str(problem)), entry)
    except Refused as refusal:
        entry["problem"] = refusal.reason
        return answer(request, refusal.status, error_envelope(refusal.kind, refusal.reason), entry)
    entry["data"] = envelope["data"]
    return answer(request, 200, signed_reply(data), entry)


class BadData(Exception):
    """A route's data that is not what the route takes."""


class Refused(Exception):
    """A request the route understood and will not serve."""

    def __init__(self, status, kind, reason):
        super().__init__(reason)
        self.status = status
        self.kind = kind
        self.reason = reason


def time_reply(envelope):
    return {"date": {"time": services.knobs.now_ms()}}


for path in TIME_ROUTES:
    route(path)(lambda request: web_api(request, time_reply))


def apple_attribution_reply(envelope):
    """The data must be exactly as the game writes it: sessionid before token, both strings, then
    a line feed."""
    data = envelope["data"]
    if not data.endswith("\n"):
        raise BadData("the data does not end with a line feed")
    try:
        members = json.loads(data, object_pairs_hook=list)
    except ValueError:
        raise BadData("the data is not JSON")
    if not isinstance(members, list) or [name for name, _ in members] != ["sessionid", "token"]:
        raise BadData("the data needs sessionid then token")
    record = dict(members)
    if not all(isinstance(record[k], str) for k in record) or not record["sessionid"].isdigit():
        raise BadData("sessionid is decimal text and token a string")
    if data != json.dumps(record, separators=(",", ":")) + "\n":
        raise BadData("the data is not written compactly")
    return {}


route("/payment/apple/attribution")(lambda request: web_api(request, apple_attribution_reply))


def read_record(envelope, members):
    """The envelope's data as an object with exactly these members of these types."""
    try:
        record = json.loads(envelope["data"])
    except ValueError:
        raise BadData("the data is not JSON")
    if not isinstance(record, dict) or set(record) != set(members):
        raise BadData("the data needs exactly " + ", ".join(sorted(members)))
    for name, kind in members.items():
        if not isinstance(record[name], kind) or (kind is int and isinstance(record[name], bool)):
            raise BadData("%s has the wrong type" % name)
    return record


def session_user(envelope):
    token = envelope["auth"]["session"]
    return services.knobs.state()["sessions"].get(token) if token else None


def storage_options(is_public):
    return {"isPublic": is_public, "compress": False, "decode": False, "reducedRedundancy": False}


def storage_load_reply(envelope):
    record = read_record(envelope, {"filename": str, "includeBody": bool, "owner": str})
    app, user = str(envelope["auth"]["appID"]), session_user(envelope)
    owner = record["owner"] or user
    found = services.storage.load(app, owner, record["filename"]) if owner else None
    if found is None or (not found[1]["isPublic"] and owner != user):
        raise Refused(403, "ERR_NO_FILE", "no file %s of %s" % (record["filename"], owner))
    content, meta = found
    data = base64.b64encode(zlib.compress(content)).decode() if record["includeBody"] else None
    return {"storage": {"filename": record["filename"], "success": True, "data": data, "url": None,
                        "etag": meta["etag"], "storageOptions": storage_options(meta["isPublic"])}}


SAVE_OPTIONS = {"compress": False, "contentType": "application/json", "corvel": False, "decode": False,
                "expiresIn": 0, "reducedRedundancy": False, "render": "plain"}


def storage_save_reply(envelope, buffered):
    members = {"data": str, "filename": str, "options": dict}
    if buffered:
        members.update({"maximumBufferDuration": int, "storageEngine": str})
    record = read_record(envelope, members)
    options = record["options"]
    if set(options) != set(SAVE_OPTIONS) | {"isPublic"} or not isinstance(options["isPublic"], bool) or \
            any(options[name] != value for name, value in SAVE_OPTIONS.items()):
        raise BadData("the options are not the client's")
    if buffered and record["storageEngine"] != "AWS:S3":
        raise BadData("the storage engine is AWS:S3")
    user = session_user(envelope)
    if not user:
        raise Refused(401, "ERR_NOT_SIGNED_IN", "saving needs a signed-in session")
    try:
        stream = zlib.decompressobj()
        content = stream.decompress(base64.b64decode(record["data"], validate=True), MAX_STORED_BYTES)
    except (ValueError, zlib.error):
        raise BadData("the data is not base64 of a zlib stream")
    if not stream.eof or stream.unconsumed_tail:
        raise BadData("the data is not one whole zlib stream of at most %d bytes" % MAX_STORED_BYTES)
    tag = services.storage.save(str(envelope["auth"]["appID"]), user, record["filename"], content,
                                options["isPublic"])
    return {"storage": {"filename": record["filename"], "success": True, "data": None, "url": None, "etag": tag,
                        "storageOptions": storage_options(options["isPublic"])}}


route("/storage/load")(lambda request: web_api(request, storage_load_reply))
route("/storage/save")(lambda request: web_api(request, lambda envelope: storage_save_reply(envelope, False)))
route("/storage/save/buffer")(lambda request: web_api(request, lambda envelope: storage_save_reply(envelope, True)))


def own_static_base(request):
    server = request.handler.server
    return hosts("https" if server.tls_context else "http", server.server_address[1])["static"]


def read_published_json(static_base, *parts):
    """The JSON document of the publish folder, read afresh, with {{STATIC}} written as this
    server's static base; None without one."""
    path = os.path.join(services.publish_dir, *parts)
    if not os.path.isfile(path):
        return None
    with open(path, encoding="utf-8") as f:
        return json.loads(f.read().replace("{{STATIC}}", static_base))


def log_calendar_problem(text):
    """A calendar entry the server cannot expand: on its standard error and in the request log."""
    sys.stderr.write("web_services: calendar: %s\n" % text)
    services.record({"calendar": text})


def settings_branches():
    """Each published settings branch by the name of its settings file: the MD5 of the game's
    identity and the branch, ".json"."""
    folder = os.path.join(services.publish_dir, SETTINGS_FOLDER)
    names = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    branches = [name[:-len(".json")] for name in names if name.endswith(".json")]
    return {hashlib.md5((SETTINGS_IDENTITY + branch).encode()).hexdigest() + ".json": branch for branch in branches}


def published_document(parts, static_base):
    """A signed envelope the settings read: the SKU build map of an app, or a branch's settings
    wrapped as {"settings": ...}; None for any other path."""
    if len(parts) == 4 and parts[0] == "appdocs" and parts[2] == "appdocs" and parts[3] == "skuBranch":
        document = read_published_json(static_base, "appdocs", parts[1], "appdocs", "skuBranch.json")
    elif len(parts) == 3 and parts[:2] == ["wmapi", "skusettings"] and parts[2] in settings_branches():
        settings = read_published_json(static_base, SETTINGS_FOLDER, settings_branches()[parts[2]] + ".json")
        settings = with_calendar_events(settings, services.publish_dir, services.knobs.now_ms(), static_base,
                                        log_calendar_problem)
        minimum = services.knobs.state()["minimum_version"]
        if settings is not None and minimum is not None:
            settings = dict(settings, versions={"minimum": minimum})
        document = None if settings is None else {"settings": settings}
    else:
        return None
    if document is None:
        return None
    return json.dumps(signed_reply(document), separators=(",", ":")).encode()


def cross_promotion_document(parts, static_base):
    """The cross-promotion index appdocs/4/appdocs/xpromo or an app's promotion file
    appdocs/<app>/appdocs/cross_promotion, published as <same path>.json and served as plain JSON
    (the client checks no signature on them); None for any other path."""
    if len(parts) != 4 or parts[0] != "appdocs" or parts[2] != "appdocs":
        return None
    is_index = parts[1] == CROSS_PROMOTION_INDEX_APP and parts[3] == "xpromo"
    if not is_index and parts[3] != "cross_promotion":
        return None
    document = read_published_json(static_base, "appdocs", parts[1], "appdocs", parts[3] + ".json")
    return None if document is None else json.dumps(document, separators=(",", ":")).encode()


def static_content(relative, static_base):
    """The bytes of a published document or file, else of a public stored file; None without one."""
    parts = relative.split("/")
    if not all(is_plain(part) for part in parts):
        return None
    document = published_document(parts, static_base)
    if document is None:
        document = cross_promotion_document(parts, static_base)
    if document is not None:
        return document
    path = os.path.realpath(os.path.join(services.publish_dir, *parts))
    if path.startswith(services.publish_dir + os.sep) and os.path.isfile(path):
        with open(path, "rb") as f:
            return f.read()
    if len(parts) == 3:
        found = services.storage.load(*parts)
        if found and found[1]["isPublic"]:
            return found[0]
    return None


@route(STATIC_PREFIX)
def static_file(request):
    entry = {"path": request.path, "method": request.method, "time_ms": services.knobs.now_ms()}
    knobs = services.knobs.state()
    status = knobs["status"].get(request.path, knobs["status"].get("/static"))
    content = None
    if request.method in ("GET", "HEAD"):
        content = static_content(request.path[len(STATIC_PREFIX):], own_static_base(request))
    if status and status != 200:
        entry["status"] = status
    elif content is None:
        entry["status"] = 405 if request.method not in ("GET", "HEAD") else 404
    if "status" in entry:
        services.record(entry)
        return request.reply(entry["status"], json.dumps({"error": "no file"}))
    tag = '"%s"' % hashlib.md5(content).hexdigest()
    if knobs["weak_etags"]:
        tag = "W/" + tag
    headers = [] if knobs["no_etag"] else [("ETag", tag)]
    asked = request.headers.get("If-None-Match")
    entry["if_none_match"] = asked
    matches = asked is not None and not knobs["no_etag"] and strip_weak(asked) == strip_weak(tag)
    entry["status"] = 304 if matches else 200
    services.record(entry)
    if matches:
        return request.reply(304, headers=headers)
    request.start(200, headers + [("Content-Type", "application/octet-stream")], len(content))
    request.write(content)


def strip_weak(tag):
    return tag[2:] if tag.startswith("W/") else tag


def check_analytics_body(source, body):
    """The members of an uploaded event, in order, or an error text."""
    try:
        members = json.loads(body, object_pairs_hook=list)
    except ValueError:
        return None, "the body is not JSON"
    if not isinstance(members, list) or not all(isinstance(m, tuple) for m in members):
        return None, "the body is not a JSON object"
    names = [name for name, _ in members]
    leading = ["sku_addval", "userId", "created_at"] + (["source_game"] if source != GAME_ID else []) + \
        ["app_version_number"]
    if names[:len(leading)] != leading:
        return None, "the body must begin with " + ", ".join(leading)
    if len(names) <= len(leading) or names[-1] != "session_id":
        return None, "the body must end with session_id"
    session = members[-1][1]
    if not isinstance(session, int) or isinstance(session, bool):
        return None, "session_id is an integer"
    if not all(isinstance(value, str) for _, value in members[:-1]):
        return None, "every member but session_id is a string"
    record = dict(members[:-1])
    if not hmac.compare_digest(record["sku_addval"], services.analytics_key):
        return None, "sku_addval is not the analytics key"
    try:
        datetime.datetime.strptime(record["created_at"], "%Y-%m-%d %H:%M:%S")
    except ValueError:
        return None, "created_at is not YYYY-MM-DD hh:mm:ss"
    if source != GAME_ID and record["source_game"] != GAME_ID:
        return None, "source_game names the game"
    if not record["app_version_number"].isdigit():
        return None, "app_version_number is decimal text"
    if any(" " in name for name in names):
        return None, "member names carry no spaces"
    return members, None


@route("/analytics/")
def analytics(request):
    entry = {"path": request.path, "method": request.method, "time_ms": services.knobs.now_ms()}
    parts = request.path.split("/")
    if request.method != "POST":
        return analytics_answer(request, 405, {"send": False, "error": "POST only"}, entry)
    if len(parts) != 5 or parts[3] != "mobile" or not parts[2] or not parts[4].isalnum():
        return analytics_answer(request, 404, {"send": False, "error": "no table at " + request.path}, entry)
    source, table = parts[2], parts[4]
    entry.update({"source": source, "table": table})
    missing = [name for name in ANALYTICS_HEADERS if request.headers.get(name) is None]
    if missing:
        return analytics_answer(request, 400, {"send": False, "error": "missing headers " + ", ".join(missing)}, entry)
    if not all(request.headers.get(name).isdigit() for name in ANALYTICS_HEADERS[:3]):
        return analytics_answer(request, 400, {"send": False, "error": "DNT, wm-appid and wm-skuid are numbers"},
                                entry)
    entry["headers"] = {name: request.headers.get(name) for name in ANALYTICS_HEADERS}
    members, problem = check_analytics_body(source, request.body)
    if problem:
        return analytics_answer(request, 400, {"send": False, "error": problem}, entry)
    entry["members"] = [name for name, _ in members]
    entry["body"] = dict((name, value) for name, value in members if name != "sku_addval")
    if table in services.knobs.state()["analytics_disabled"]:
        return analytics_answer(request, 200, {"send": False, "error": "disabled"}, entry)
    analytics_answer(request, 200, {"send": True}, entry)


def analytics_answer(request, status, reply, entry):
    entry["status"] = status
    entry["reply"] = reply
    services.record(entry)
    request.reply(status, json.dumps(reply, separators=(",", ":")))


# The user the login page's "existing user" link logs in, as the account service sends it.
EXISTING_USER = {"user": {"id": "u42", "name": "Berit", "providers": ["apple"]}, "session": "existing-session"}
LINKED_USER = {"user": {"id": "u42", "providers": ["apple", "cache"]}}
OUTSIDE_SITE = "https://www.example.org/skyrally"


def page_data(record):
    """A record as the pages pass it in a query: base64url of its JSON text, without padding."""
    text = json.dumps(record, separators=(",", ":"), sort_keys=True).encode()
    return base64.urlsafe_b64encode(text).decode().rstrip("=")


def account_page(title, links):
    items = "".join('<li><a id="%s" href="%s">%s</a></li>\n' % link for link in links)
    return ('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>%s</title>\n'
            '<meta name="loaded-event" content="/sdk/loaded"></head>\n<body><ul>\n%s</ul></body></html>\n'
            % (title, items)).encode()


ACCOUNT_PAGES = {
    "/sdk/": ("Wexmoor account", [
        ("link-apple", "/sdk/linking?provider=apple", "Link Apple"),
        ("linked", "/sdk/linked?data=" + page_data(LINKED_USER), "Apple linked"),
        ("restore", "/sdk/restored", "Restore my account"),
        ("login-existing", "/sdk/login?data=" + page_data(EXISTING_USER), "Log in as Berit"),
        ("profile", "profile.html", "My profile"),
        ("outside", OUTSIDE_SITE, "About the game"),
        ("close", "/sdk/close", "Close"),
    ]),
    "/sdk/profile.html": ("Your profile", [
        ("update", "/sdk/user/update?data=" + page_data(LINKED_USER), "Save my profile"),
        ("login-page", "/sdk/", "Back to the login page"),
        ("close", "/sdk/close", "Close"),
    ]),
}


@route("/sdk/")
def account_pages(request):
    entry = {"path": request.path, "method": request.method, "time_ms": services.knobs.now_ms()}
    page = ACCOUNT_PAGES.get(request.path)
    status = services.knobs.state()["status"].get(request.path)
    if request.method not in ("GET", "HEAD"):
        entry["status"] = 405
    elif status and status != 200:
        entry["status"] = status
    else:
        entry["status"] = 200 if page else 404
    services.record(entry)
    if entry["status"] != 200:
        return request.reply(entry["status"], account_page("Not found", []), content_type="text/html")
    request.reply(200, account_page(*page), content_type="text/html; charset=utf-8")


@route("/")
def unknown(request):
    web_api(request, None)


@route("/_control")
def control(request):
    if request.handler.client_address[0] != "127.0.0.1":
        return request.reply(403, json.dumps({"error": "loopback only"}))
    if request.method == "POST":
        try:
            changes = json.loads(request.body or b"{}")
        except ValueError:
            changes = None
        problem = write_server_copy(changes.pop("server_copy")) if isinstance(changes, dict) and \
            "server_copy" in changes else None
        if not problem:
            problem = services.knobs.apply(changes) if isinstance(changes, dict) else "the body is not a JSON object"
        if problem:
            return request.reply(400, json.dumps({"error": problem}))
    request.reply(200, json.dumps(services.knobs.state(), sort_keys=True))


def write_server_copy(copy):
    """Saves a file as another device would; an error text, or None."""
    if not isinstance(copy, dict) or set(copy) != {"app", "owner", "filename", "text"} or \
            not all(isinstance(value, str) for value in copy.values()):
        return "server_copy needs app, owner, filename and text"
    try:
        services.storage.save(copy["app"], copy["owner"], copy["filename"], copy["text"].encode(), False)
    except BadData as problem:
        return str(problem)
    return None


def secret(variable, name):
    key = os.environ.get(variable, "")
    if key:
        return key
    with open(TEST_SECRETS) as f:
        key = json.load(f)[name]
    sys.stderr.write("web_services: %s is not set; the test value of %s is used\n" % (variable, name))
    return key


def hosts(scheme, port):
    root = "%s://127.0.0.1:%d" % (scheme, port)
    return {"web_api": root, "static": root + "/static", "static_priority": root + "/storage/static",
            "time_service": root + "/time", "analytics": root + "/analytics"}


def write_services(path, servers, ca_bundle):
    ports = {label: server.server_address[1] for label, server in servers}
    plain = hosts("http", ports["LISTENING"])
    secure = hosts("https", ports["LISTENING_TLS"])
    document = {"ca_bundle": ca_bundle, "environments": {"0": plain, "1": plain, "2": secure, "3": secure}}
    temporary = path + ".tmp"
    with open(temporary, "w") as f:
        json.dump(document, f, indent=2, sort_keys=True)
    os.replace(temporary, path)


def knobs_from(args):
    status = {}
    for item in args.status:
        path, _, code = item.partition("=")
        status[path] = int(code) if code.isdigit() else 0
    changes = {"status": status, "not_available": args.not_available, "signature": args.signature,
               "error_200": args.error_200, "delay_ms": args.delay_ms, "skew_ms": args.skew_ms,
               "time_ms": args.time_ms, "analytics_disabled": args.analytics_disabled, "no_etag": args.no_etag,
               "weak_etags": args.weak_etags, "sessions": dict(item.partition("=")[::2] for item in args.session),
               "minimum_version": args.minimum_version}
    return services.knobs.apply(changes)


def main():
    global services
    parser = base.make_parser(__doc__)
    parser.add_argument("--services-out", help="write a services file naming this server's hosts")
    parser.add_argument("--log", help="one JSON line per request")
    parser.add_argument("--status", action="append", default=[], metavar="ROUTE=CODE")
    parser.add_argument("--not-available", type=int, default=0, metavar="N")
    parser.add_argument("--signature", choices=("", "bad", "upper"), default="")
    parser.add_argument("--error-200", type=int, default=0, metavar="N")
    parser.add_argument("--delay-ms", type=int, default=0)
    parser.add_argument("--skew-ms", type=int, default=0)
    parser.add_argument("--time-ms", type=int, default=None)
    parser.add_argument("--analytics-disabled", action="append", default=[], metavar="TABLE")
    parser.add_argument("--no-etag", action="store_true")
    parser.add_argument("--weak-etags", action="store_true")
    parser.add_argument("--session", action="append", default=[], metavar="TOKEN=USER")
    parser.add_argument("--minimum-version", type=int, default=None, metavar="N")
    parser.add_argument("--publish", default=PUBLISHED, help="the folder the static host serves")
    parser.add_argument("--state-dir", help="where the storage keeps its files (default: a folder of the run)")
    args = parser.parse_args()

    own_folder = None
    if not args.tls_dir:
        own_folder = args.tls_dir = tempfile.mkdtemp(prefix="skyrally-web-")
    services = Services(secret(KEY_VARIABLE, "wm_client_key"), secret(ANALYTICS_KEY_VARIABLE, "analytics_key"),
                        args.log, args.state_dir or os.path.join(args.tls_dir, "state"), args.publish)
    problem = knobs_from(args)
    if problem:
        parser.error(problem)
    try:
        servers = base.start(args)
        if args.services_out:
            write_services(args.services_out, servers, os.path.join(args.tls_dir, "ca.pem"))
        base.run_until_stopped(args, servers)
    finally:
        if own_folder:
            shutil.rmtree(own_folder, ignore_errors=True)


if __name__ == "__main__":
    main()
