#!/usr/bin/env python3
"""A small HTTPS server that plays the bank's rate service, and misbehaves on request.

It listens on 127.0.0.1, prints "PORT <n>" on its first output line once it
accepts connections, and exits when its standard input reaches end of file
(so it never outlives the test that started it).

The path chooses the answer (the query string is ignored unless stated):

  /exchanges/ns/getLatest, /ok   200, the --answer file as JSON
  /answer/<name>                 200, the file answers/<name>.json beside this script
                                 (name: letters, digits, "_" and "-" only)
  /gzip, /gzip-upper             the same, gzip-encoded ("gzip" / "GZIP")
  /bad-gzip                      claims gzip, sends plain text
  /status500                     500 with a JSON body holding code 0 and one record
  /code1                         200, {"code":1,...}
  /hostile                       200, code 7 and terminal control bytes in the body
  /empty, /html                  200, an empty body / an HTML page
  /garbage                       not HTTP at all
  /stall-header                  reads the request, never answers
  /stall-body                    sends the header and part of the body, then waits
  /short-body                    promises 100 bytes, sends 10, closes
  /redirect/<code>[?to=<url>]    <code> to <url> (default /ok), setting a cookie
  /redirect-no-location/<code>   <code> without Location, JSON body with code 0
  /chain/<n>[?code=<c>]          n redirects (302 unless c) down to /ok
  /loop                          302 to itself, forever
  /big/<n>[?code=<c>][&encoding=<e>][&length=0]
                                 200, a JSON answer of exactly n bytes: the sample
                                 answer led by an ignored "padding" key (code 0, the
                                 default), or {"code":<c>,"message":"xx…"}; written
                                 in pieces, never held whole. encoding=gzip (any
                                 letter case) or deflate compresses it that way (so n
                                 can be a bomb's size); any other value is only
                                 declared as Content-Encoding;
                                 length=0 leaves out Content-Length and closes the
                                 connection after the body

With --legacy the server works at OpenSSL security level 0 (its certificate
may have a weak key or signature); with --tls10 it speaks TLS 1.0 and nothing
else. With --record DIR every request is stored byte for byte as DIR/<n>.req (n from
1, in arrival order), and the negotiated ALPN protocol as DIR/<n>.alpn.
"""

import argparse
import gzip
import os
import re
import socket
import ssl
import sys
import threading
import urllib.parse
import warnings
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

REASONS = {200: "OK", 301: "Moved Permanently", 302: "Found", 303: "See Other",
           307: "Temporary Redirect", 308: "Permanent Redirect", 500: "Internal Server Error"}

ONE_RECORD = (b'{"code":0,"message":"success","data":[{"currencyType":"014","currencyCHName":"'
              + "美元".encode() + b'","currencyENName":"USD","reference":"713.32","foreignBuy":'
              b'"711.29","foreignSell":"714.29","cashBuy":"711.29","cashSell":"714.29",'
              b'"publishDate":"2025-11-04","publishTime":"09:30:00"}]}')


class Server:
    def __init__(self, args):
        self.args = args
        with open(args.answer, "rb") as f:
            self.answer = f.read()
        self.lock = threading.Lock()
        self.count = 0
        self.packed = {}  # (size, code, coding) -> compressed body, made once per server
        self.ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        if args.legacy or args.tls10:
            # Security level 0, so that a weak key or TLS 1.0 is only the
            # client's to refuse.
            self.ctx.set_ciphers("DEFAULT:@SECLEVEL=0")
        if args.tls10:
            with warnings.catch_warnings():  # deprecated is the point here
                warnings.simplefilter("ignore", DeprecationWarning)
                self.ctx.minimum_version = ssl.TLSVersion.TLSv1
                self.ctx.maximum_version = ssl.TLSVersion.TLSv1
        self.ctx.load_cert_chain(args.cert, args.key)
        # Offering h2 as well shows whether a client asks for it.
        self.ctx.set_alpn_protocols(["h2", "http/1.1"])

    def record(self, raw, alpn):
        if not self.args.record:
            return
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(self.args.record, str(n))
        with open(base + ".alpn", "w") as f:
            f.write(alpn or "")
        with open(base + ".req", "wb") as f:
            f.write(raw)

    def serve(self, raw_conn):
        raw_conn.settimeout(30)
        try:
            conn = self.ctx.wrap_socket(raw_conn, server_side=True)
        except (ssl.SSLError, OSError):
            raw_conn.close()  # the client refused our certificate, or gave up
            return
        try:
            buf = b""
            while True:
                while b"\r\n\r\n" not in buf:
                    chunk = conn.recv(65536)
                    if not chunk:
                        return
                    buf += chunk
                head, _, buf = buf.partition(b"\r\n\r\n")
                length = 0
                for line in head.split(b"\r\n")[1:]:
                    name, _, value = line.partition(b":")
                    if name.strip().lower() == b"content-length":
                        length = int(value.strip())
                while len(buf) < length:
                    chunk = conn.recv(65536)
                    if not chunk:
                        return
                    buf += chunk
                body, buf = buf[:length], buf[length:]
                self.record(head + b"\r\n\r\n" + body, conn.selected_alpn_protocol())
                request_line = head.split(b"\r\n")[0].split(b" ")
                if len(request_line) != 3 or conn.selected_alpn_protocol() == "h2":
                    return  # not an HTTP/1.1 request: nothing to answer
                if not self.answer_request(conn, request_line[1].decode()):
                    return
        except (ssl.SSLError, OSError):
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    @staticmethod
    def send(conn, status, body=b"", headers=(), length=None):
        lines = ["HTTP/1.1 %d %s" % (status, REASONS.get(status, "Status"))]
        lines += ["%s: %s" % h for h in headers]
        lines.append("Content-Length: %d" % (len(body) if length is None else length))
        conn.sendall(("\r\n".join(lines) + "\r\n\r\n").encode() + body)

    def big_body(self, n, code, piece=1 << 20):
        """The size and the pieces of an answer of n bytes (more if the code needs more)."""
        if code == 0:
            head = b'{"padding":"'
            tail = b'",' + self.answer.strip()[1:]
        else:
            head = b'{"code":%d,"message":"' % code
            tail = b'"}'
        filler = max(0, n - len(head) - len(tail))

        def pieces():
            yield head
            left = filler
            while left > 0:
                step = min(piece, left)
                yield b"x" * step
                left -= step
            yield tail
        return len(head) + filler + len(tail), pieces()

    def send_big(self, conn, n, query):
        code = int(query.get("code", ["0"])[0])
        encoding = query.get("encoding", [""])[0]
        with_length = query.get("length", ["1"])[0] != "0"
        total, pieces = self.big_body(n, code)
        if encoding.lower() in ("gzip", "deflate"):
            # Compressed up front: repetitive text shrinks about a thousandfold,
            # so even a bomb of hundreds of MiB is a small body on the wire.
            key = (n, code, encoding.lower())
            if key not in self.packed:
                window = 31 if encoding.lower() == "gzip" else 15  # 31: with gzip's wrapper
                packer = zlib.compressobj(9, zlib.DEFLATED, window)
                packed = [packer.compress(p) for p in pieces] + [packer.flush()]
                self.packed[key] = b"".join(packed)
            pieces = [self.packed[key]]
            total = len(pieces[0])
        headers = [("Content-Type", "application/json;charset=UTF-8")]
        if encoding:
            headers.append(("Content-Encoding", encoding))
        if with_length:
            headers.append(("Content-Length", str(total)))
        else:
            headers.append(("Connection", "close"))
        lines = ["HTTP/1.1 200 OK"] + ["%s: %s" % h for h in headers]
        conn.sendall(("\r\n".join(lines) + "\r\n\r\n").encode())
        try:
            for p in pieces:
                conn.sendall(p)
        except (ssl.SSLError, OSError):
            pass  # the client stopped reading: what a bound is for
        return with_length

    @staticmethod
    def wait_for_close(conn):
        try:
            while conn.recv(65536):
                pass
        except (ssl.SSLError, OSError):
            pass

    @staticmethod
    def named_answer(name):
        """The bytes of answers/<name>.json, or None; the name never leaves that folder."""
        if not re.fullmatch(r"[A-Za-z0-9_-]+", name):
            return None
        try:
            with open(os.path.join(HERE, "answers", name + ".json"), "rb") as f:
                return f.read()
        except OSError:
            return None

    def answer_request(self, conn, target):
        """Answers one request; False when the connection must end."""
        url = urllib.parse.urlsplit(target)
        path, query = url.path, urllib.parse.parse_qs(url.query)
        parts = path.strip("/").split("/")
        json_type = ("Content-Type", "application/json;charset=UTF-8")
        if path in ("/exchanges/ns/getLatest", "/ok"):
            self.send(conn, 200, self.answer, [json_type])
        elif parts[0] == "answer" and len(parts) == 2:
            body = self.named_answer(parts[1])
            if body is None:
                self.send(conn, 404, b"no such answer file", [("Content-Type", "text/plain")])
            else:
                self.send(conn, 200, body, [json_type])
        elif path in ("/gzip", "/gzip-upper"):
            encoding = "gzip" if path == "/gzip" else "GZIP"
            self.send(conn, 200, gzip.compress(self.answer), [json_type, ("Content-Encoding", encoding)])
        elif path == "/bad-gzip":
            self.send(conn, 200, b"this is not gzip data at all", [json_type, ("Content-Encoding", "gzip")])
        elif path == "/status500":
            self.send(conn, 500, ONE_RECORD, [json_type])
        elif path == "/code1":
            self.send(conn, 200, '{"code":1,"message":"系统繁忙"}\n'.encode(), [json_type])
        elif path == "/hostile":
            # Valid JSON can still carry DEL, C1 controls and a bare carriage return.
            body = b'{"code":7,"message":"\x7f\xc2\x9b31m red"}\r \r\n'
            self.send(conn, 200, body, [json_type])
        elif path == "/empty":
            self.send(conn, 200, b"", [json_type])
        elif path == "/html":
            self.send(conn, 200, b"<html><body>Service unavailable</body></html>", [("Content-Type", "text/html")])
        elif path == "/garbage":
            conn.sendall(b"\x00\x01 this is not an HTTP answer\r\n\r\n")
            return False
        elif path == "/stall-header":
            self.wait_for_close(conn)
            return False
        elif path == "/stall-body":
            self.send(conn, 200, b'{"code":0,', [json_type], length=1000)
            self.wait_for_close(conn)
            return False
        elif path == "/short-body":
            self.send(conn, 200, b'{"code":0,', [json_type], length=100)
            return False
        elif parts[0] == "redirect" and len(parts) == 2:
            to = query.get("to", ["/ok"])[0]
            # The cookie must not come back: the client keeps none.
            self.send(conn, int(parts[1]), b"moved", [("Location", to), ("Set-Cookie", "session=1; Path=/")])
        elif parts[0] == "redirect-no-location" and len(parts) == 2:
            self.send(conn, int(parts[1]), ONE_RECORD, [json_type])
        elif parts[0] == "chain" and len(parts) == 2:
            n = int(parts[1])
            code = int(query.get("code", ["302"])[0])
            if n <= 0:
                self.send(conn, 200, self.answer, [json_type])
            else:
                suffix = "?code=%d" % code if "code" in query else ""
                self.send(conn, code, b"", [("Location", "/chain/%d%s" % (n - 1, suffix))])
        elif parts[0] == "big" and len(parts) == 2:
            return self.send_big(conn, int(parts[1]), query)
        elif path == "/loop":
            self.send(conn, 302, b"", [("Location", "/loop")])
        else:
            self.send(conn, 404, b"no such test path", [("Content-Type", "text/plain")])
        return True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--cert", default=os.path.join(HERE, "certs", "localhost.pem"))
    p.add_argument("--key", default=os.path.join(HERE, "certs", "localhost.key"))
    p.add_argument("--answer", default=os.path.join(HERE, "sample_latest.json"))
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--record", default="")
    p.add_argument("--legacy", action="store_true", help="accept weak keys and signatures")
    p.add_argument("--tls10", action="store_true", help="speak TLS 1.0 only")
    args = p.parse_args()
    server = Server(args)

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(64)
    print("PORT %d" % listener.getsockname()[1], flush=True)

    def accept_loop():
        while True:
            conn, _ = listener.accept()
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            threading.Thread(target=server.serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept_loop, daemon=True).start()
    # Standard input closing means the test that started us has finished.
    try:
        sys.stdin.buffer.read()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
