#!/usr/bin/env bash
# What vtab costs next to the shell tools people use for the same job, on a
# generated 200,000-row CSV of four columns with Chinese names (9 MB; the
# widest row 66 cells, so that fitting to 60 wraps):
#
#   bench/vtab_bench.sh [build-dir] [runs]
#
# One hyperfine run times, output to a file, from process start to exit:
#   vtab --no-fit            the batch table, not fitted
#   vtab --stream --no-fit   the same streamed (widths from the first 1000 rows)
#   vtab --width 80 / 60     fitted: long columns wrapped
#   column -s, -t            util-linux (aligns, no borders)
#   mlr … --barred cat       Miller 6 (bordered)
# then the peak memory of each (GNU time), and of a stream of ten times the
# rows, and the ratios. Goals:
# vtab / column <= 0.5 and vtab / mlr <= 1.0, unfitted.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
runs="${2:-5}"

for tool in hyperfine column mlr; do
  command -v "$tool" >/dev/null ||
    { echo "vtab_bench: $tool is missing (scripts/install-deps --for bench installs it)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "vtab_bench: /usr/bin/time (GNU time) is missing" >&2; exit 1; }
[ -x "$build/vtab" ] || { echo "vtab_bench: $build/vtab not built" >&2; exit 1; }

source "$root/bench/lib/common.sh"

# Box drawing one cell wide, as on every modern terminal.
export RUNEWIDTH_EASTASIAN=0
unset NO_COLOR FORCE_COLOR COLUMNS

"$python" - "$work/data.csv" <<'PY'
import random, sys
random.seed(35)
surnames = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"
given = "伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超秀兰霞平刚桂英华玉兰萍鹏建华飞鑫波宇浩凯健俊帆帅旭宁龙林欣佳琪"
cities = ["北京", "上海", "广州", "深圳", "成都", "杭州", "武汉", "西安", "南京", "重庆",
          "天津", "苏州", "长沙", "郑州", "青岛", "沈阳", "宁波", "昆明", "厦门", "哈尔滨"]
words = "科技信息电子网络数据智能软件贸易实业物流文化传媒医药生物能源环保建设工程"
with open(sys.argv[1], "w", encoding="utf-8") as f:
    f.write("id,name,company,amount\n")
    for i in range(1, 200001):
        name = random.choice(surnames) + "".join(random.choice(given) for _ in range(random.randint(1, 2)))
        company = (random.choice(cities) + "".join(random.choice(words) for _ in range(random.randint(1, 7)))
                   + random.choice(["有限公司", "集团", "公司"]))
        f.write(f"{i},{name},{company},{random.uniform(-5000, 50000):.2f}\n")
PY
bytes="$(stat -c %s "$work/data.csv")"
data="$work/data.csv"

# Each must work before it is timed: a fast failure would flatter it.
"$build/vtab" --no-fit "$data" > "$work/check.out"
[ "$(wc -l < "$work/check.out")" = 200004 ] || { echo "vtab_bench: vtab drew the wrong table" >&2; exit 1; }

hyperfine -N --style basic --warmup 1 --runs "$runs" --output "$work/out" \
  --export-json "$work/times.json" \
  -n "vtab" "$build/vtab --no-fit $data" \
  -n "vtab --stream" "$build/vtab --stream --no-fit $data" \
  -n "vtab --width 80" "$build/vtab --width 80 $data" \
  -n "vtab --width 60" "$build/vtab --width 60 $data" \
  -n "column -s, -t" "column -s, -t $data" \
  -n "mlr --barred" "mlr --icsv --opprint --barred cat $data" > "$work/hyperfine.log" 2>&1 ||
  { cat "$work/hyperfine.log" >&2; exit 1; }

rss() { /usr/bin/time -f %M "$@" > /dev/null 2> "$work/rss" && tail -1 "$work/rss"; }
{
  echo "vtab $(rss "$build/vtab" --no-fit "$data")"
  echo "vtab --stream $(rss "$build/vtab" --stream --no-fit "$data")"
  echo "vtab --width 80 $(rss "$build/vtab" --width 80 "$data")"
  echo "vtab --width 60 $(rss "$build/vtab" --width 60 "$data")"
  echo "column -s, -t $(rss column -s, -t "$data")"
  echo "mlr --barred $(rss mlr --icsv --opprint --barred cat "$data")"
} > "$work/memory"
# A stream's memory does not grow with its input: ten times the rows.
{ cat "$data"; for _ in 1 2 3 4 5 6 7 8 9; do tail -n +2 "$data"; done; } > "$work/ten.csv"
echo "vtab --stream x10 $(rss "$build/vtab" --stream --no-fit "$work/ten.csv")" >> "$work/memory"
rm "$work/ten.csv"

"$python" - "$work/times.json" "$work/memory" "$runs" "$bytes" <<'PY'
import json, sys
times, memory, runs, size = sys.argv[1:]
med = {r["command"]: r["median"] for r in json.load(open(times))["results"]}
rss = {}
for line in open(memory):
    name, kb = line.rsplit(" ", 1)
    rss[name] = int(kb) / 1024
print(f"200,000 rows, 4 columns, {int(size) / 1e6:.1f} MB; median of {runs} runs, output to a file:")
for name, s in med.items():
    print(f"  {name:<18} {s:7.3f} s  {rss[name]:7.1f} MiB"
          f"   x column {s / med['column -s, -t']:.2f}   x mlr {s / med['mlr --barred']:.2f}")
print(f"  vtab --stream on 2,000,000 rows: {rss['vtab --stream x10']:.1f} MiB")
fails = []
if med["vtab"] > 0.5 * med["column -s, -t"]:
    fails.append("vtab is slower than half of column -t")
if med["vtab"] > 1.0 * med["mlr --barred"]:
    fails.append("vtab is slower than Miller")
if rss["vtab"] > 4 * int(size) / 2**20 + 16:
    fails.append("vtab held more than 4x its input")
if rss["vtab --stream x10"] > 1.5 * rss["vtab --stream"]:
    fails.append("a stream's memory grew with its input")
for f in fails:
    print("vtab_bench: " + f, file=sys.stderr)
sys.exit(1 if fails else 0)
PY
