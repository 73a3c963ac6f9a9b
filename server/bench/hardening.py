#!/usr/bin/env python3
"""Figures of the server under the attacks it was hardened against, on loopback.

Usage: hardening.py BUILD_DIR [PEOPLE]
Starts BUILD_DIR/bin/kintrail-server on a temporary database and measures:
  - the server's peak memory while 16 senders push 60 MiB bodies without a session;
  - how long 40 idle upload headers (64 MiB announced) hold their slots, without
    and with a session;
  - ping latency while 8 clients send wrong passwords and 2 upload large summaries;
  - the time to store a summary of PEOPLE individuals (187320), new and replaced.
Every loop is bounded; run it under the heavy lock. With KT_DB set (a
postgresql:// URI of an empty database) that database is used instead.
"""
import gzip, os, random, socket, subprocess, sys, tempfile, threading, time

build = sys.argv[1]
people = int(sys.argv[2]) if len(sys.argv) > 2 else 187320
server_bin = os.path.join(build, "bin", "kintrail-server")
work = tempfile.mkdtemp(prefix="kintrail-hardening.")
db = os.environ.get("KT_DB") or os.path.join(work, "kintrail.db")
VERSION = "major='0' minor='2' release='1' build='0'"


def admin(*args, stdin=""):
    subprocess.run([server_bin, "--db", db, "--gazetteer", "none", *args], input=stdin.encode(), check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def request(port, raw, timeout=60):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    try:
        s.sendall(raw)
        s.shutdown(socket.SHUT_WR)
        data = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
        return data
    except OSError:
        return b""
    finally:
        s.close()


def post(port, path, body, cookie=""):
    if isinstance(body, str):
        body = body.encode("latin-1")
    head = f"POST {path} HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: {len(body)}\r\n"
    if cookie:
        head += f"Cookie: {cookie}\r\n"
    return request(port, head.encode() + b"\r\n" + body)


def login(port, user, password):
    reply = post(port, "/connect/connect.asp", f"<connect><version {VERSION} /><account><login>{user}</login>"
                                               f"<password>{password}</password></account></connect>")
    for line in reply.split(b"\r\n"):
        if line.lower().startswith(b"set-cookie:"):
            return line.split(b":", 1)[1].strip().split(b";")[0].decode()
    raise SystemExit("login failed: " + reply.decode("latin-1")[:300])


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(len(values) * p / 100))]


def summary_xml(n, gedcom_id=0):
    rnd = random.Random(7)
    names = ["COMMON"] + [f"NAME{k}" for k in range(1, 5000)]
    weights = [1.0 / (k + 1) for k in range(len(names))]
    places = [f"PLACE{k}" for k in range(3000)]
    out = [f"<?xml version='1.0' encoding='iso-8859-1'?>\r\n<gedcom id=\"{gedcom_id}\"><lnames>"]
    out += [f'<ln id="{i}" txt="{name}" />' for i, name in enumerate(names)]
    out.append('</lnames><places><p id="0" txt="-" />')
    out += [f'<p id="{i + 1}" txt="{p}" />' for i, p in enumerate(places)]
    out.append("</places><indivs>")
    chosen = rnd.choices(range(len(names)), weights, k=n)
    for i in range(n):
        birth = rnd.randint(1500, 1990)
        death = f"<death pid='{rnd.randint(0, 3000)}' y='{birth + rnd.randint(1, 90)}' />" if birth < 1930 else ""
        out.append(f'<i id="I{i}" lnid="{chosen[i]}" fn="JEAN PIERRE"><birth pid=\'{rnd.randint(1, 3000)}\' '
                   f"y='{birth}' />{death}</i>")
    out.append("</indivs></gedcom>")
    return "".join(out)


admin("user", "add", "alice", "--password-stdin", "--town", "Paris", "--country", "FR", "--lat", "48.85", "--lon", "2.35", stdin="password-alice\n")
admin("user", "add", "bob", "--password-stdin", "--town", "Lyon", "--country", "FR", "--lat", "45.75", "--lon", "4.85", stdin="password-bob\n")
log = open(os.path.join(work, "server.log"), "w+")
proc = subprocess.Popen([server_bin, "--db", db, "--gazetteer", "none", "--listen", "127.0.0.1:0"],
                        stdout=subprocess.PIPE, stderr=log, text=True)
port = int(proc.stdout.readline().split("127.0.0.1:")[1].split()[0])
try:
    alice = login(port, "alice", "password-alice")
    bob = login(port, "bob", "password-bob")
    print(f"server pid {proc.pid}, port {port}, peak memory at start {peak_kib(proc.pid)} KiB")

    # 1. Bodies without a session.
    def push(n_mib, cookie):
        s = socket.create_connection(("127.0.0.1", port))
        head = f"POST /uploadgedcom/uploadfile.asp HTTP/1.0\r\nHost: x\r\nContent-Length: {n_mib << 20}\r\n"
        if cookie:
            head += f"Cookie: {cookie}\r\n"
        chunk = b"x" * (1 << 20)
        try:
            s.sendall(head.encode() + b"\r\n")
            for _ in range(n_mib):
                s.sendall(chunk)
        except OSError:
            pass
        s.close()

    before = peak_kib(proc.pid)
    started = time.monotonic()
    threads = [threading.Thread(target=push, args=(60, "")) for _ in range(16)]
    [t.start() for t in threads]
    [t.join() for t in threads]
    print(f"16 x 60 MiB bodies without a session: peak memory {before} -> {peak_kib(proc.pid)} KiB, "
          f"all answered in {time.monotonic() - started:.2f} s")

    # 2. Idle upload headers.
    for label, cookie in (("without a session", ""), ("with a session", alice)):
        started = time.monotonic()
        socks = []
        for _ in range(40):
            s = socket.create_connection(("127.0.0.1", port))
            head = "POST /uploadgedcom/uploadfile.asp HTTP/1.0\r\nHost: x\r\nContent-Length: 67108864\r\n"
            if cookie:
                head += f"Cookie: {cookie}\r\n"
            s.sendall(head.encode() + b"\r\n")
            socks.append(s)
        closed_at = []
        for s in socks:
            s.settimeout(120)
            try:
                while s.recv(4096):
                    pass
            except OSError:
                pass
            closed_at.append(time.monotonic() - started)
            s.close()
        print(f"40 idle 64 MiB upload headers {label}: all slots free after {max(closed_at):.2f} s")

    # 4. Ingest.
    xml = summary_xml(people)
    body = gzip.compress(xml.encode("latin-1"), 6)
    print(f"summary of {people} individuals: {len(xml) / 1e6:.1f} MB of XML, {len(body) / 1e6:.1f} MB gzipped")
    for label in ("new", "replacing it"):
        started = time.monotonic()
        reply = post(port, "/uploadgedcom/uploadfile.asp", body, alice)
        took = time.monotonic() - started
        gid = reply.split(b'gedcomid="')[1].split(b'"')[0].decode()
        body = gzip.compress(summary_xml(people, int(gid)).encode("latin-1"), 6) if label == "new" else body
        print(f"upload {label}: {took:.2f} s (reply {reply[-80:]!r})")

    # 3. Pings under wrong passwords and uploads.
    stop = threading.Event()
    counts = {"wrong": 0, "upload": 0, "busy": 0}

    def wrong():
        while not stop.is_set():
            reply = post(port, "/connect/connect.asp", f"<connect><version {VERSION} /><account><login>alice</login>"
                                                       f"<password>nope</password></account></connect>")
            counts["busy" if b" 503 " in reply[:20] else "wrong"] += 1

    def upload():
        while not stop.is_set():
            post(port, "/uploadgedcom/uploadfile.asp", gzip_new, bob)
            counts["upload"] += 1

    logins, login_failures = [], []

    def good_logins():
        while not stop.is_set():
            t = time.monotonic()
            reply = post(port, "/connect/connect.asp", f"<connect><version {VERSION} /><account><login>bob</login>"
                                                       f"<password>password-bob</password></account></connect>")
            logins.append((time.monotonic() - t) * 1000)
            if b"Set-Cookie" not in reply:
                login_failures.append(reply[-120:])
            time.sleep(0.5)

    gzip_new = gzip.compress(summary_xml(people).encode("latin-1"), 6)
    quiet = []
    for _ in range(200):
        t = time.monotonic()
        post(port, "/ping.asp", "<ping/>", alice)
        quiet.append((time.monotonic() - t) * 1000)
    load = [threading.Thread(target=wrong) for _ in range(8)] + [threading.Thread(target=upload) for _ in range(2)]
    load.append(threading.Thread(target=good_logins))
    [t.start() for t in load]
    time.sleep(1)
    loaded = []
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline and len(loaded) < 4000:
        t = time.monotonic()
        reply = post(port, "/ping.asp", "<ping/>", alice)
        loaded.append((time.monotonic() - t) * 1000)
        if b"<ping" not in reply:
            print("ping failed:", reply[:100])
        time.sleep(0.005)
    stop.set()
    [t.join() for t in load]
    print(f"pings alone: median {percentile(quiet, 50):.1f} ms, p99 {percentile(quiet, 99):.1f} ms")
    print(f"pings under 8 wrong-password clients and 2 uploaders ({len(loaded)} pings over 20 s; "
          f"{counts['wrong']} wrong passwords answered, {counts['busy']} told busy, {counts['upload']} uploads): "
          f"median {percentile(loaded, 50):.1f} ms, p99 {percentile(loaded, 99):.1f} ms, max {max(loaded):.1f} ms")
    print(f"good logins meanwhile: {len(logins)}, {len(login_failures)} failed, median {percentile(logins, 50):.0f} ms, "
          f"max {max(logins):.0f} ms {login_failures[:2]}")
finally:
    proc.terminate()
    proc.wait()
    subprocess.run(["rm", "-rf", work])
