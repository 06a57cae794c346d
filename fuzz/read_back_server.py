#!/usr/bin/python3
"""The readers of renderer/testdata/read_back.py kept running for the fuzz
checks, which read back thousands of documents a second: starting a parser
for each one would be most of the work.

Writes one line first: "ready" and the kinds it can read ("markdown" needs
libcmark-gfm, "html" needs html5lib, "csv" is always there). Then, for each
request on standard input,

  KIND DELIMITER SIZE\\n<SIZE bytes>       DELIMITER: a byte's number (csv)

answers one line of JSON, the reader's result for the document, or
{"error": text} when the document is not UTF-8 or a reader failed.

Markdown is parsed by libcmark-gfm itself, with the table extension, into
the XML that `cmark-gfm -e table -t xml` writes (the same library and
calls), and read from there as read_back.py reads that XML.
"""
import ctypes
import importlib.util
import io
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location(
    "read_back", os.path.join(HERE, "..", "renderer", "testdata", "read_back.py"))
read_back = importlib.util.module_from_spec(spec)
spec.loader.exec_module(read_back)


class Cmark:
    """libcmark-gfm with the table extension: a document to its XML."""

    def __init__(self):
        lib = ctypes.CDLL("libcmark-gfm.so.0.29.0.gfm.6")
        ext = ctypes.CDLL("libcmark-gfm-extensions.so.0.29.0.gfm.6")
        ext.cmark_gfm_core_extensions_ensure_registered()
        p, s = ctypes.c_void_p, ctypes.c_size_t
        for name, res, args in (
                ("cmark_parser_new", p, [ctypes.c_int]),
                ("cmark_find_syntax_extension", p, [ctypes.c_char_p]),
                ("cmark_parser_attach_syntax_extension", ctypes.c_int, [p, p]),
                ("cmark_parser_feed", None, [p, ctypes.c_char_p, s]),
                ("cmark_parser_finish", p, [p]),
                ("cmark_render_xml", p, [p, ctypes.c_int]),
                ("cmark_node_free", None, [p]),
                ("cmark_parser_free", None, [p])):
            f = getattr(lib, name)
            f.restype, f.argtypes = res, args
        self.lib = lib
        self.table = lib.cmark_find_syntax_extension(b"table")
        if not self.table:
            raise OSError("no table extension")
        self.free = ctypes.CDLL(None).free
        self.free.argtypes = [p]

    def xml(self, doc):
        lib = self.lib
        parser = lib.cmark_parser_new(0)
        lib.cmark_parser_attach_syntax_extension(parser, self.table)
        lib.cmark_parser_feed(parser, doc, len(doc))
        node = lib.cmark_parser_finish(parser)
        text = lib.cmark_render_xml(node, 0)
        out = ctypes.string_at(text)
        self.free(text)
        lib.cmark_node_free(node)
        lib.cmark_parser_free(parser)
        return out


def main():
    kinds = ["csv"]
    cmark = None
    try:
        cmark = Cmark()
        kinds.append("markdown")
    except (OSError, AttributeError):
        pass
    try:
        import html5lib  # noqa: F401
        kinds.append("html")
    except ImportError:
        pass
    scratch = tempfile.mkdtemp(prefix="valquin-fuzz-read-")
    path = os.path.join(scratch, "doc")
    stdin, stdout = sys.stdin.buffer, sys.stdout
    stdout.write("ready " + " ".join(kinds) + "\n")
    stdout.flush()
    try:
        while True:
            head = stdin.readline()
            if not head:
                break
            kind, delimiter, size = head.split()
            doc = stdin.read(int(size))
            try:
                doc.decode("utf-8")
                if kind == b"markdown":
                    result = read_back.markdown(io.BytesIO(cmark.xml(doc)))
                else:
                    with open(path, "wb") as f:
                        f.write(doc)
                    if kind == b"html":
                        result = read_back.html(path)
                    else:
                        result = read_back.records(path, chr(int(delimiter)))
            except UnicodeDecodeError as e:
                result = {"error": "not UTF-8: %s" % e}
            except Exception as e:  # noqa: BLE001: any reader failure is an answer
                result = {"error": "%s: %s" % (type(e).__name__, e)}
            stdout.write(json.dumps(result) + "\n")
            stdout.flush()
    finally:
        if os.path.exists(path):
            os.remove(path)
        os.rmdir(scratch)


main()
