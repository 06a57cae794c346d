#!/usr/bin/env python3
"""A curl config file that repeats a request valquin sent, header for header.

    curl_config.py REQUEST_FILE ROOTS URL > curl.cfg

REQUEST_FILE is one request as the test server recorded it. The config keeps
the quoting out of hyperfine's way, and building it from the recorded request
keeps curl's request and valquin's from drifting apart.
"""
import sys

req, roots, url = sys.argv[1:]
head = open(req, "rb").read().split(b"\r\n\r\n")[0].decode()


def quote(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


print("silent\nshow-error\nfail\nhttp1.1\noutput = \"/dev/null\"")
print("request = \"POST\"\ndata-binary = \"\"")
print("cacert = " + quote(roots) + "\nurl = " + quote(url))
for line in head.split("\r\n")[1:]:
    if line.split(":", 1)[0].lower() not in ("host", "content-length"):  # curl writes these
        print("header = " + quote(line))
