#!/usr/bin/env python3
"""Doxygen input filter: Valquin's contract comments, read as documentation.

The public headers document their interface with plain // comments (a
contract and a tiny example above a declaration, a short note after a field
or an enumerator), which Doxygen would ignore. This filter hands Doxygen the
same text with those comments turned into its own:

  - a block of comment lines above a declaration becomes a /** */ block, and
    the block that opens a header documents the file;
  - lines indented by three spaces or more (examples, tables of cases) are
    kept as they are written, in a \\verbatim section;
  - a comment after a declaration (after its ";" or ",") becomes ///<, and
    so do the comment lines under it that start in the same column;
  - a declaration of several names of one type becomes one declaration per
    name, all on its line, in a member group: the comment above it or after
    it documents every name (DISTRIBUTE_GROUP_DOC).

Comments inside function bodies and initialisers say how the code works, not
what it promises: they stay plain. So do NOLINT markers. Every output line
is the input line it came from, so Doxygen's line numbers stay true.

Two other kinds of input pass through here too:

  - an example (*.cpp) is shown with the names it reaches through a
    namespace alias ("namespace tbl = valquin::table;") spelled out, since
    Doxygen links a call on "tbl::Table t" only when it knows the type;
  - in the README (*.md), a plain code block that holds characters other
    than ASCII (the rate sheet, a drawn table) becomes a <pre> in which each
    such character stands in a box as wide as the terminal cells it takes,
    in units of the font's digit (ch): a browser's CJK and box-drawing
    glyphs are not exactly two and one of those, and the columns would
    drift apart.

  doxygen_filter.py <file>   (prints the filtered file)
"""

import html
import re
import sys
import unicodedata

DECLARATION_SCOPE = re.compile(r"\b(namespace|class|struct|union|enum)\b|^\s*extern\s*\"C\"")
TEMPLATE_ARGUMENTS = re.compile(r"<[^<>]*>")
RAW_STRING = re.compile(r'(?:u8|[uUL])?R"([^()\\ ]{0,16})\(')
PREFORMATTED = "   "  # a comment's text indented this much is kept as written
# A declaration of several names of one type: "State Left, Right, Top, Bottom;".
SEVERAL_NAMES = re.compile(
    r"^(?P<indent>\s*)(?P<type>(?:[\w:]+(?:<[^,;(){}]*>)?[\s*&]+)+?)"
    r"(?P<names>\w+(?:\s*,\s*\w+)+)\s*;\s*$"
)


def opens_declaration_scope(head: str) -> bool:
    """Whether the text before a "{" opens a scope that holds declarations."""
    flat = " ".join(head.split())
    previous = None
    while previous != flat:
        previous = flat
        flat = TEMPLATE_ARGUMENTS.sub("", flat)
    if "(" in flat or "=" in flat:
        return False  # a function body, a lambda or an initialiser
    return bool(DECLARATION_SCOPE.search(flat))


class Scanner:
    """Walks C++ text line by line, knowing the brace scope at each line start."""

    def __init__(self) -> None:
        self.scopes: list[bool] = []  # True: a declaration scope
        self.head = ""  # text since the last ";", "{" or "}"
        self.in_block_comment = False
        self.raw_end: str | None = None  # the closing delimiter of a raw string

    def at_declaration_scope(self) -> bool:
        return all(self.scopes)

    def scan(self, line: str) -> int | None:
        """Consumes one line; gives the column of a // comment in it, if any."""
        i, n = 0, len(line)
        while i < n:
            if self.in_block_comment:
                end = line.find("*/", i)
                if end < 0:
                    break
                self.in_block_comment = False
                i = end + 2
                continue
            if self.raw_end is not None:
                end = line.find(self.raw_end, i)
                if end < 0:
                    break
                i = end + len(self.raw_end)
                self.raw_end = None
                continue
            c = line[i]
            if line.startswith("//", i):
                self.head += " "
                return i
            if line.startswith("/*", i):
                self.in_block_comment = True
                i += 2
                continue
            raw = RAW_STRING.match(line, i)
            if raw and (i == 0 or not (line[i - 1].isalnum() or line[i - 1] == "_")):
                self.raw_end = ")" + raw.group(1) + '"'
                i = raw.end()
                continue
            if c in "\"'":
                if c == "'" and i > 0 and line[i - 1].isalnum():
                    i += 1  # a digit separator, 1'000
                    continue
                j = i + 1
                while j < n and line[j] != c:
                    j += 2 if line[j] == "\\" else 1
                i = j + 1
                continue
            if c == "{":
                self.scopes.append(self.at_declaration_scope() and opens_declaration_scope(self.head))
                self.head = ""
            elif c == "}":
                if self.scopes:
                    self.scopes.pop()
                self.head = ""
            elif c == ";":
                self.head = ""
            else:
                self.head += c
            i += 1
        self.head += " "
        return None


def is_plain(comment: str) -> bool:
    """A // comment's text that documents: not ///, //! or a NOLINT marker."""
    return not comment.startswith(("/", "!")) and "NOLINT" not in comment


def write_block(out: list[str], block: list[tuple[str, str]], file_doc: bool) -> None:
    """Writes comment lines (indentation, text after "//") as one /** */ block."""
    texts = [text for _, text in block]
    preformatted = [t.startswith(PREFORMATTED) for t in texts]
    # A blank line between two preformatted ones belongs to them.
    for k, t in enumerate(texts):
        if not t.strip():
            before = next((preformatted[j] for j in range(k - 1, -1, -1) if texts[j].strip()), False)
            after = next((preformatted[j] for j in range(k + 1, len(texts)) if texts[j].strip()), False)
            preformatted[k] = before and after
    for k in range(len(texts)):
        if preformatted[k] and (k == 0 or not preformatted[k - 1]):
            if k == 0:
                texts[k] = " \\verbatim" + texts[k]
            else:
                texts[k - 1] += " \\verbatim"
        if preformatted[k] and (k + 1 == len(texts) or not preformatted[k + 1]):
            texts[k] += " \\endverbatim"
    if file_doc:
        texts[-1] += " \\file"  # \file with no name: this file
    texts[-1] += " */"
    for k, (indent, _) in enumerate(block):
        # Plain indentation, not " *": Doxygen keeps a decoration inside \verbatim.
        out.append(indent + ("/**" if k == 0 else "  ") + texts[k])


def split_names(code: str, comment: str | None) -> str | None:
    """One declaration per name for "Type a, b, c;", grouped; None for other code."""
    m = SEVERAL_NAMES.match(code)
    if not m:
        return None
    kind = m["type"].strip()
    names = [n.strip() for n in m["names"].split(",")]
    opening = "/**" + (comment + " " if comment else " ") + "@{ */ "
    return m["indent"] + opening + " ".join(f"{kind} {n};" for n in names) + " /** @} */"


def filter_header(text: str) -> str:
    scanner = Scanner()
    out: list[str] = []
    block: list[tuple[str, str]] = []  # full-line comments waiting for their end
    block_is_file_doc = False
    seen_code = False  # anything but "#pragma once" before the current line
    trailing_column = None  # column of the ///< comment the next lines may continue

    def flush() -> None:
        nonlocal block
        if block:
            write_block(out, block, block_is_file_doc)
            block = []

    for line in text.split("\n"):
        documents = scanner.at_declaration_scope()
        column = scanner.scan(line)
        code = line if column is None else line[:column]
        comment = "" if column is None else line[column + 2 :]
        full_line = column is not None and not code.strip()

        if full_line and documents and is_plain(comment):
            if trailing_column == column:
                out.append(code + "///<" + comment)
                continue
            if not block:
                block_is_file_doc = not seen_code
            block.append((code, comment))
            trailing_column = None
            continue
        flush()
        if line.strip() and line.strip() != "#pragma once":
            seen_code = True
        trailing_column = None
        declares = documents and scanner.at_declaration_scope()
        several = split_names(code, comment if column is not None and is_plain(comment) else None)
        if declares and several is not None and (column is None or is_plain(comment)):
            out.append(several)
        elif (column is not None and not full_line and declares and is_plain(comment)
                and code.rstrip().endswith((";", ","))):
            trailing_column = column
            out.append(code + "///<" + comment)
        else:
            out.append(line)
    flush()
    return "\n".join(out)


NAMESPACE_ALIAS = re.compile(r"^\s*namespace\s+(\w+)\s*=\s*([\w:]+)\s*;", re.MULTILINE)


def filter_example(text: str) -> str:
    """The example with every "alias::" after its alias's declaration spelled out."""
    for m in NAMESPACE_ALIAS.finditer(text):
        alias, target = m.group(1), m.group(2).lstrip(":")
        end = m.end()
        text = text[:end] + re.sub(rf"(?<![\w:]){alias}::", target + "::", text[end:])
    return text


FENCE = re.compile(r"^(\s*)(```+)\s*(\w*)\s*$")


def cells(ch: str) -> int:
    """Terminal cells of one character, as the drawn tables count them."""
    if unicodedata.combining(ch):
        return 0
    return 2 if unicodedata.east_asian_width(ch) in ("W", "F") else 1


def boxed_line(line: str) -> str:
    out = []
    for ch in line:
        if ch.isascii():
            out.append(html.escape(ch))
        else:
            width = cells(ch)
            out.append(f'<span style="display:inline-block;width:{width}ch;text-align:center">'
                       f"{html.escape(ch)}</span>")
    return "".join(out)


def filter_markdown(text: str) -> str:
    """Plain code blocks with characters beyond ASCII as <pre> of cell-wide boxes."""
    lines = text.split("\n")
    out: list[str] = []
    k = 0
    while k < len(lines):
        m = FENCE.match(lines[k])
        if not m:
            out.append(lines[k])
            k += 1
            continue
        end = k + 1
        while end < len(lines) and lines[end].strip() != m.group(2):
            end += 1
        body = lines[k + 1 : end]
        if m.group(3) in ("", "text") and end < len(lines) and not all(line.isascii() for line in body):
            # Line for line: a browser drops the line break right after <pre>.
            out.append(m.group(1) + '\\htmlonly<pre class="fragment">')
            out.extend(boxed_line(line) for line in body)
            out.append("</pre>\\endhtmlonly")
        else:
            out.extend(lines[k : end + 1])
        k = end + 1
    return "\n".join(out)


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: doxygen_filter.py <file>", file=sys.stderr)
        return 2
    path = sys.argv[1]
    with open(path, encoding="utf-8") as f:
        text = f.read()
    if path.endswith(".cpp"):
        sys.stdout.write(filter_example(text))
    elif path.endswith(".md"):
        sys.stdout.write(filter_markdown(text))
    else:
        sys.stdout.write(filter_header(text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
