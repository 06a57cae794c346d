"""Real CSV from Python's csv module, read by vtab and written back with
--to csv (and TSV with --to tsv): the same records come back.

    python3 csv_round_trip.py VTAB SCRATCH_DIR
"""
import csv
import io
import subprocess
import sys

vtab, scratch = sys.argv[1], sys.argv[2]

records = [
    ["name", "note", " spaced ", "qty"],
    ["苹果", 'say "hi", then leave', "  lead", "3"],
    ["香蕉🍌", "two\nlines", "trail  ", "-1.5"],
    ["", "", "", ""],
    ["e\u0301clair", "comma, inside", "\ttab\t", "1,234"],
    ["👩‍👩‍👧", "crlf\r\ninside", '"', "N/A"],
    ["x", "", "only x", ""],
    ["long " * 40, "tab\there", "'single'", "0"],
]

failed = False
for delimiter, flag in ((",", "csv"), ("\t", "tsv")):
    path = f"{scratch}/input.{flag}"
    with open(path, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, delimiter=delimiter).writerows(records)
    out = subprocess.run([vtab, "--to", flag, path], capture_output=True, check=False)
    if out.returncode != 0 or out.stderr:
        print(f"{flag}: status {out.returncode}: {out.stderr.decode()}")
        failed = True
        continue
    back = list(csv.reader(io.StringIO(out.stdout.decode("utf-8"), newline=""),
                           delimiter=delimiter))
    if back != records:
        failed = True
        for want, got in zip(records, back):
            if want != got:
                print(f"{flag}: want {want!r}\n{flag}: got  {got!r}")
        if len(back) != len(records):
            print(f"{flag}: {len(back)} records back, {len(records)} written")
sys.exit(1 if failed else 0)
