#!/usr/bin/python3
"""Reads back what a renderer wrote, with a real parser, as JSON on stdout:
a list with one result per file.

  read_back.py markdown FILE...      cmark-gfm's XML (-t xml) of the Markdown
  read_back.py html FILE...          HTML fragments
  read_back.py csv DELIM FILE...     records; DELIM: "," or "tab"

markdown: {"blocks": [{"paragraph": text} | {"aligns": [...], "rows": [[text]]}]}
  A text is its text nodes joined, an inline <br> read as "\n"; any other
  node shows as "{name}", so that markup that crept in is seen.
html: {"caption": text or null, "captionStyle": ..., "rows": [{"section": s,
  "cells": [{"tag", "colspan", "rowspan", "style", "text"}]}], "grid": [[text]]}
  parsed by html5lib in strict mode (a parse error gives {"error": text});
  the grid is the rows with every cell's text spread over the slots it
  spans, "{hole}" where no cell reaches.
csv: {"records": [[field]]}
"""
import csv
import json
import sys
import xml.etree.ElementTree as ET

NS = "{http://commonmark.org/xml/1.0}"


def md_text(node):
    out = []
    for child in node:
        name = child.tag[len(NS):] if child.tag.startswith(NS) else child.tag
        if name == "text":
            out.append(child.text or "")
        elif name == "html_inline" and (child.text or "") == "<br>":
            out.append("\n")
        else:
            out.append("{" + name + "}")
    return "".join(out)


def markdown(path):
    root = ET.parse(path).getroot()
    blocks = []
    for block in root:
        name = block.tag[len(NS):]
        if name == "paragraph":
            blocks.append({"paragraph": md_text(block)})
        elif name == "table":
            rows, aligns = [], []
            for row in block:
                cells = list(row)
                if row.tag == NS + "table_header":
                    aligns = [c.get("align", "") for c in cells]
                rows.append([md_text(c) for c in cells])
            blocks.append({"aligns": aligns, "rows": rows})
        else:
            blocks.append({"other": name})
    return {"blocks": blocks}


def html_text(node):
    out = [node.text or ""]
    for child in node:
        if child.tag == "br":
            out.append("\n")
        else:
            out.append("{" + child.tag + "}" + html_text(child))
        out.append(child.tail or "")
    return "".join(out)


def html(path):
    import html5lib
    with open(path, encoding="utf-8") as f:
        text = f.read()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        fragment = parser.parseFragment(text)
    except html5lib.html5parser.ParseError as e:
        return {"error": "parse error: %s" % e}
    if (len(fragment) != 1 or fragment[0].tag != "table" or (fragment.text or "").strip()
            or (fragment[0].tail or "").strip()):
        return {"error": "not one table: %s" % [e.tag for e in fragment]}
    table = fragment[0]
    caption, caption_style, rows = None, None, []
    for i, part in enumerate(table):
        if part.tag == "caption":
            if i != 0:
                return {"error": "the caption is not the table's first element"}
            caption, caption_style = html_text(part), part.get("style")
            continue
        if part.tag not in ("thead", "tbody", "tfoot"):
            return {"error": "<%s> in the table" % part.tag}
        for tr in part:
            if tr.tag != "tr" or any(c.tag not in ("th", "td") for c in tr):
                return {"error": "<%s> in <%s>" % (tr.tag, part.tag)}
            cells = [{"tag": c.tag,
                      "colspan": int(c.get("colspan", "1")),
                      "rowspan": int(c.get("rowspan", "1")),
                      "style": c.get("style"),
                      "scope": c.get("scope"),
                      "text": html_text(c)} for c in tr]
            rows.append({"section": part.tag, "cells": cells})
    # The grid: each cell takes the first free slot of its row and spreads
    # its text over every slot it spans (rows of its own section only).
    grid = [[] for _ in rows]
    for r, row in enumerate(rows):
        col = 0
        for cell in row["cells"]:
            while col < len(grid[r]) and grid[r][col] is not None:
                col += 1
            for dr in range(cell["rowspan"]):
                rr = r + dr
                if rr >= len(rows) or rows[rr]["section"] != row["section"]:
                    break
                for dc in range(cell["colspan"]):
                    while len(grid[rr]) <= col + dc:
                        grid[rr].append(None)
                    grid[rr][col + dc] = cell["text"]
            col += cell["colspan"]
    return {"caption": caption, "captionStyle": caption_style, "rows": rows,
            "grid": [[t if t is not None else "{hole}" for t in g] for g in grid]}


def records(path, delimiter):
    with open(path, newline="", encoding="utf-8") as f:
        return {"records": [r for r in csv.reader(f, delimiter=delimiter, strict=True)]}


def main():
    kind = sys.argv[1]
    if kind == "markdown":
        results = [markdown(p) for p in sys.argv[2:]]
    elif kind == "html":
        results = [html(p) for p in sys.argv[2:]]
    else:
        delimiter = "\t" if sys.argv[2] == "tab" else sys.argv[2]
        results = [records(p, delimiter) for p in sys.argv[3:]]
    json.dump(results, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
