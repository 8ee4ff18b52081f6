#!/usr/bin/env bash
# The benchmark suite: Vok side by side with GNU wget, curl, grep, a minimal
# C client, and (over a relay that adds latency) wget2 and aria2, all against
# nginx on 127.0.0.1, in one run. Prints ratios
# (median and min-max over the repetitions), never verdicts on times.
#
#   bench/run_suite.sh BUILD_DIR
#
# BUILD_DIR holds a release build of vok-cli and the bench/ programs.
# Environment: VOK_BENCH_REPS (repetitions, default 5), VOK_BENCH_RESULTS
# (where the plot and the tables go, default BUILD_DIR/bench-results),
# VOK_BENCH_ONLY (a list of the parts to run, e.g. "a c"; default all),
# VOK_BENCH_BEFORE (a vok-cli built from the tree before pages were saved
# byte for byte and in modes; part (f) then times it beside --save raw).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bench/run_suite.sh BUILD_DIR" >&2
  exit 2
fi
BUILD=$(cd "$1" && pwd)
HERE=$(cd "$(dirname "$0")" && pwd)
REPS=${VOK_BENCH_REPS:-5}
ONLY=${VOK_BENCH_ONLY:-a b c d e f g plot}
RESULTS=${VOK_BENCH_RESULTS:-$BUILD/bench-results}
VOK_CLI=$BUILD/src/cli/vok-cli
BEFORE_CLI=${VOK_BENCH_BEFORE:-}
GEN=$BUILD/bench/make_bench_data
FLOOR=$BUILD/bench/floor_client
PLOT=$BUILD/bench/plot_links
WINDOW_BENCH=$BUILD/bench/window_bench
HOSTILE=$BUILD/bench/hostile_server
RELAY=$BUILD/bench/latency_relay
for program in "$VOK_CLI" "$GEN" "$FLOOR" "$PLOT" "$HOSTILE" "$RELAY"; do
  [ -x "$program" ] || { echo "bench: missing $program (build it first)" >&2; exit 1; }
done
if [ -n "$BEFORE_CLI" ] && [ ! -x "$BEFORE_CLI" ]; then
  echo "bench: VOK_BENCH_BEFORE names no program: $BEFORE_CLI" >&2
  exit 1
fi
for tool in nginx wget curl grep /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }
done
mkdir -p "$RESULTS"

# Everything the suite writes lives here and goes when it ends.
WORK=$(mktemp -d -t vok-bench.XXXXXX)
DATA=$WORK/data
OUT=$WORK/out
NGINX_PID=
SERVED_PID=
cleanup() {
  if [ -n "$SERVED_PID" ]; then kill "$SERVED_PID" 2>/dev/null || true; fi
  if [ -n "$NGINX_PID" ] && kill -0 "$NGINX_PID" 2>/dev/null; then
    kill -QUIT "$NGINX_PID" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$NGINX_PID" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The host names Vok asks for; --resolve maps them to 127.0.0.1, so no
# lookup ever leaves the machine.
PAGES_HOST=pages.test
SEARCH_HOST=search.$PAGES_HOST
SMALL_LINKS=10000

wants() { case " $ONLY " in *" $1 "*) return 0 ;; *) return 1 ;; esac; }
wants_any() { for p in "$@"; do wants "$p" && return 0; done; return 1; }

# ---------------------------------------------------------------- helpers

# run_timed LOG COMMAND...: runs COMMAND with its output in LOG; sets ELAPSED
# (wall seconds) and PEAK_KB (peak resident memory, GNU time's %M).
run_timed() {
  local log=$1 start end
  shift
  start=$(date +%s%N)
  if ! /usr/bin/time -f '%M' -o "$WORK/time.txt" "$@" >"$log" 2>&1; then
    echo "bench: failed: $*" >&2
    tail -n 5 "$log" "$WORK/time.txt" >&2
    exit 1
  fi
  end=$(date +%s%N)
  ELAPSED=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", (b - a) / 1e9 }')
  PEAK_KB=$(tail -1 "$WORK/time.txt")
}

# stats VALUE...: "median min max".
stats() {
  printf '%s\n' "$@" | sort -g | awk '
    { v[NR] = $1 }
    END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "%s %s %s\n", m, v[1], v[NR] }'
}

# show LABEL FORMAT VALUE...: one line, the median and the min-max.
show() {
  local label=$1 format=$2
  shift 2
  read -r median low high < <(stats "$@")
  printf "    %-42s $format  ($format-$format)\n" "$label" "$median" "$low" "$high"
}

median() { stats "$@" | cut -d' ' -f1; }

# ratio A B: A / B.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", a / b }'; }

# rates AMOUNT TIME...: AMOUNT / TIME for each time, one a line.
rates() {
  local amount=$1
  shift
  for t in "$@"; do ratio "$amount" "$t"; echo; done
}

# ratios A_ARRAY B_ARRAY: A[i] / B[i] for each repetition, one a line.
ratios() {
  local -n a=$1 b=$2
  for i in "${!a[@]}"; do ratio "${a[i]}" "${b[i]}"; echo; done
}

# megabytes KB...: each in MB, one a line.
megabytes() { for k in "$@"; do ratio "$k" 1024; echo; done; }

# count_files DIR PATTERN: how many files DIR holds that match PATTERN.
count_files() { find "$1" -maxdepth 1 -type f -name "$2" | wc -l; }

# expect_files DIR PATTERN N WHO: the run stored what it had to.
expect_files() {
  local got
  got=$(count_files "$1" "$2")
  if [ "$got" -ne "$3" ]; then
    echo "bench: $4 stored $got files instead of $3" >&2
    exit 1
  fi
}

fresh_dir() { rm -rf "$1"; mkdir -p "$1"; }

# serve COMMAND...: starts COMMAND, a server that prints "port N" as its
# first line, in the background; sets SERVED_PID and SERVED_PORT.
serve() {
  : >"$WORK/served.port"
  "$@" >"$WORK/served.port" &
  SERVED_PID=$!
  for _ in $(seq 50); do [ -s "$WORK/served.port" ] && break; sleep 0.1; done
  SERVED_PORT=$(cut -d' ' -f2 "$WORK/served.port")
  [ -n "$SERVED_PORT" ] || { echo "bench: $1 did not start" >&2; exit 1; }
}

# unserve: ends the server serve started.
unserve() {
  kill "$SERVED_PID" 2>/dev/null || true
  wait "$SERVED_PID" 2>/dev/null || true
  SERVED_PID=
}

# vok LOG DIR PORT MAX_LINKS [OPTION...]: one vok-cli run against the server
# on PORT; the message log goes to LOG. VOK_CLI names the program (VOK_CLI_RUN
# another, for one run); SERVICES, when set, names another services file.
vok() {
  local log=$1 dir=$2 port=$3 links=$4
  shift 4
  rm -rf "$dir"
  run_timed "$log" "${VOK_CLI_RUN:-$VOK_CLI}" -q -n "$links" \
    --services "${SERVICES:-$WORK/services.ini}" \
    --resolve "$PAGES_HOST=127.0.0.1" --resolve "$SEARCH_HOST=127.0.0.1" --port "$port" \
    -o "$dir" "$@" bench
}

# urls PORT N: the first N small-page URLs, as wget and the floor client get them.
urls() {
  local file=$WORK/urls-$2.txt
  seq 0 $(($2 - 1)) | sed "s|.*|http://127.0.0.1:$1/p/&.htm|" >"$file"
  echo "$file"
}

# ---------------------------------------------------------------- set-up

echo "Vok benchmark suite: $REPS repetitions, programs alternating; median (min-max)"
echo "  $(nproc) CPUs; $(nginx -v 2>&1 | sed 's/.*: //'), $(wget --version | head -1 | cut -d' ' -f1-3),"\
  "$(curl --version | head -1 | cut -d' ' -f1-2), $(grep --version | head -1)"
echo

echo "Making the pages..."
mkdir -p "$DATA"
wants_any a plot d f && "$GEN" small "$DATA/small" "$PAGES_HOST" 100 100 2000
wants b && "$GEN" big "$DATA/big" "$PAGES_HOST" 1000000000
wants b && "$GEN" big "$DATA/meg" "$PAGES_HOST" 1000000
wants c && "$GEN" result "$DATA/parse20" "$PAGES_HOST" 100000 20000000
wants c && "$GEN" result "$DATA/parse200" "$PAGES_HOST" 1000000 200000000
wants g && "$GEN" small "$DATA/wide" "$PAGES_HOST" 1 200 2000
mkdir -p "$DATA/small" "$DATA/big" "$DATA/meg" "$DATA/parse20" "$DATA/parse200" "$DATA/wide"

cat >"$WORK/services.ini" <<EOF
[altavista]
host=$SEARCH_HOST
own_domain=$SEARCH_HOST
EOF

# Six servers on consecutive ports; another base is tried if one is taken.
start_nginx() {
  local base
  for _ in 1 2 3 4 5 6 7 8; do
    base=$((20000 + RANDOM % 30000))
    PORT_SMALL=$base PORT_BIG=$((base + 1)) PORT_MEG=$((base + 2))
    PORT_PARSE20=$((base + 3)) PORT_PARSE200=$((base + 4)) PORT_WIDE=$((base + 5))
    sed -e "s|@USER@|$(id -un) $(id -gn)|" -e "s|@WORK@|$WORK|g" -e "s|@DATA@|$DATA|g" -e "s|@PORT_SMALL@|$PORT_SMALL|" \
      -e "s|@PORT_BIG@|$PORT_BIG|" -e "s|@PORT_MEG@|$PORT_MEG|" \
      -e "s|@PORT_PARSE20@|$PORT_PARSE20|" -e "s|@PORT_PARSE200@|$PORT_PARSE200|" \
      -e "s|@PORT_WIDE@|$PORT_WIDE|" \
      "$HERE/nginx.conf.in" >"$WORK/nginx.conf"
    if nginx -p "$WORK" -c "$WORK/nginx.conf" -e "$WORK/nginx-error.log" 2>/dev/null; then
      for _ in $(seq 50); do [ -s "$WORK/nginx.pid" ] && break; sleep 0.1; done
      NGINX_PID=$(cat "$WORK/nginx.pid")
      return 0
    fi
  done
  echo "bench: nginx did not start:" >&2
  cat "$WORK/nginx-error.log" >&2
  exit 1
}
start_nginx
echo "nginx serves the pages on 127.0.0.1, one connection per request (kept alive for part (g))."
echo

SUMMARY_SMALL=n/a
SUMMARY_BIG=n/a
SUMMARY_PARSE=n/a
SUMMARY_WINDOW=n/a
SUMMARY_MEMORY=n/a
SUMMARY_LATENCY=n/a
declare -A PLOT_VOK PLOT_WGET

# small_round N REP: one round of Vok, wget and the floor client over N small
# pages, the order turned by one each repetition; sets T_vok, T_wget, T_floor.
small_round() {
  local n=$1 rep=$2 list programs i p
  list=$(urls "$PORT_SMALL" "$n")
  programs=(vok wget floor)
  for i in 0 1 2; do
    p=${programs[$(((i + rep) % 3))]}
    fresh_dir "$OUT"
    case $p in
      vok)
        vok "$WORK/vok.log" "$OUT/vok" "$PORT_SMALL" "$n"
        expect_files "$OUT/vok" 'prefix*.htm' "$n" vok-cli ;;
      wget)
        run_timed "$WORK/wget.log" wget -q --no-config --no-http-keep-alive -i "$list" -P "$OUT/wget"
        expect_files "$OUT/wget" '*.htm' "$n" wget ;;
      floor)
        mkdir -p "$OUT/floor"
        run_timed "$WORK/floor.log" "$FLOOR" "$list" "$OUT/floor"
        expect_files "$OUT/floor" 'prefix*.htm' "$n" floor_client ;;
    esac
    printf -v "T_$p" '%s' "$ELAPSED"
  done
  rm -rf "$OUT"
}

# ---------------------------------------------------------------- (a)

if wants a; then
  echo "(a) $SMALL_LINKS small pages (2 KB) through 100 result pages of 100 links, links per second"
  t_vok=() t_wget=() t_floor=()
  for rep in $(seq "$REPS"); do
    small_round "$SMALL_LINKS" "$rep"
    t_vok+=("$T_vok") t_wget+=("$T_wget") t_floor+=("$T_floor")
  done
  show "vok-cli" "%.0f" $(rates "$SMALL_LINKS" "${t_vok[@]}")
  show "wget --no-http-keep-alive -i" "%.0f" $(rates "$SMALL_LINKS" "${t_wget[@]}")
  show "floor client (C, stores as Vok)" "%.0f" $(rates "$SMALL_LINKS" "${t_floor[@]}")
  r_wget=($(ratios t_wget t_vok))
  show "vok/wget      (target >= 1.5)" "%.2f" "${r_wget[@]}"
  show "vok/floor     (target >= 0.85)" "%.2f" $(ratios t_floor t_vok)
  SUMMARY_SMALL=$(median "${r_wget[@]}")
  PLOT_VOK[$SMALL_LINKS]=$(median $(rates "$SMALL_LINKS" "${t_vok[@]}"))
  PLOT_WGET[$SMALL_LINKS]=$(median $(rates "$SMALL_LINKS" "${t_wget[@]}"))
  echo
fi

# ---------------------------------------------------------------- (b)

if wants b; then
  echo "(b) one 1 GB page, --bytes-per-page 2000000000, MB/s"
  BIG_BYTES=1000000000
  big_url=http://127.0.0.1:$PORT_BIG/big.htm
  t_vok=() t_curl=() t_wget=() kb_big=() kb_meg=()
  for rep in $(seq "$REPS"); do
    programs=(vok curl wget meg)
    for i in 0 1 2 3; do
      p=${programs[$(((i + rep) % 4))]}
      fresh_dir "$OUT"
      case $p in
        vok)
          vok "$WORK/vok.log" "$OUT/vok" "$PORT_BIG" 1 --bytes-per-page 2000000000
          [ "$(stat -c %s "$OUT/vok/prefix0.htm")" -gt "$BIG_BYTES" ] ||
            { echo "bench: vok-cli did not store the whole page" >&2; exit 1; }
          kb_big+=("$PEAK_KB") ;;
        curl)
          run_timed "$WORK/curl.log" curl -s -o "$OUT/big.htm" "$big_url" ;;
        wget)
          run_timed "$WORK/wget.log" wget -q --no-config -O "$OUT/big.htm" "$big_url" ;;
        meg)
          vok "$WORK/vok.log" "$OUT/vok" "$PORT_MEG" 1 --bytes-per-page 2000000000
          kb_meg+=("$PEAK_KB") ;;
      esac
      printf -v "T_$p" '%s' "$ELAPSED"
      rm -rf "$OUT"
    done
    t_vok+=("$T_vok") t_curl+=("$T_curl") t_wget+=("$T_wget")
  done
  show "vok-cli" "%.0f" $(rates $((BIG_BYTES / 1000000)) "${t_vok[@]}")
  show "curl -o" "%.0f" $(rates $((BIG_BYTES / 1000000)) "${t_curl[@]}")
  show "wget -O" "%.0f" $(rates $((BIG_BYTES / 1000000)) "${t_wget[@]}")
  r_wget=($(ratios t_wget t_vok))
  show "vok/wget      (target >= 1.0)" "%.2f" "${r_wget[@]}"
  show "vok/curl      (stretch >= 1.0)" "%.2f" $(ratios t_curl t_vok)
  growth=()
  for i in "${!kb_big[@]}"; do growth+=($((kb_big[i] - kb_meg[i]))); done
  echo "  peak resident memory of vok-cli, MB"
  show "1 MB page" "%.1f" $(megabytes "${kb_meg[@]}")
  show "1 GB page" "%.1f" $(megabytes "${kb_big[@]}")
  show "1 GB minus 1 MB (target < 2)" "%.1f" $(megabytes "${growth[@]}")
  SUMMARY_BIG=$(median "${r_wget[@]}")
  echo
fi

# ---------------------------------------------------------------- (c)

if wants c; then
  echo "(c) one result page, -n 1: fetch and extract the links, MB/s"
  # parse_round SIZE REP: Vok and curl | grep on the SIZE MB page; appends to
  # the arrays T_VOK_SIZE, T_GREP_SIZE and KB_SIZE.
  parse_round() {
    local size=$1 rep=$2 port_var=PORT_PARSE$1 programs i p
    local url="http://127.0.0.1:${!port_var}/cgi-bin/query"
    programs=(vok grep)
    for i in 0 1; do
      p=${programs[$(((i + rep) % 2))]}
      fresh_dir "$OUT"
      case $p in
        vok)
          vok "$WORK/vok.log" "$OUT/vok" "${!port_var}" 1
          expect_files "$OUT/vok" 'prefix*.htm' 1 vok-cli
          eval "T_VOK_$size+=($ELAPSED) KB_$size+=($PEAK_KB)" ;;
        grep)
          run_timed "$WORK/grep.log" bash -c \
            "curl -s '$url' | LC_ALL=C grep -o '\"http[^\"]*\"' >'$OUT/links.txt'"
          eval "T_GREP_$size+=($ELAPSED)" ;;
      esac
    done
    rm -rf "$OUT"
  }
  # parse_report SIZE LABEL: the lines for one page size.
  parse_report() {
    local size=$1 bytes mb i
    local -n tv=T_VOK_$size tg=T_GREP_$size kb=KB_$size
    bytes=$(stat -c %s "$DATA/parse$size/cgi-bin/query")
    mb=$(ratio "$bytes" 1000000)
    echo "  $2"
    show "vok-cli" "%.0f" $(rates "$mb" "${tv[@]}")
    show "curl | LC_ALL=C grep -o" "%.0f" $(rates "$mb" "${tg[@]}")
    R_PARSE=($(ratios tg tv))
    show "vok/grep      ${3:-}" "%.2f" "${R_PARSE[@]}"
    show "vok-cli peak memory, MB ${4:-}" "%.1f" $(megabytes "${kb[@]}")
  }
  T_VOK_20=() T_GREP_20=() KB_20=() T_VOK_200=() T_GREP_200=() KB_200=()
  for rep in $(seq "$REPS"); do
    parse_round 20 "$rep"
    parse_round 200 "$rep"
  done
  parse_report 20 "20 MB, 100,000 links" "(target >= 1.8)" "(target <= 60)"
  SUMMARY_PARSE=$(median "${R_PARSE[@]}")
  parse_report 200 "200 MB, 1,000,000 links"
  show "vok time 200 MB / 20 MB (target <= 11)" "%.2f" $(ratios T_VOK_200 T_VOK_20)
  echo
fi

# ---------------------------------------------------------------- (d)

if wants d; then
  echo "(d) 1,000 links through the window (offscreen) and through vok-cli"
  if [ ! -x "$WINDOW_BENCH" ]; then
    echo "    window_bench is not built; skipped"
  else
    # Each front end runs 1,000 links and 10 links, all four alternating. The
    # 10-link run is the program's fixed cost (starting the program, showing
    # the window, the first run's set-up); what 1,000 links cost above it is
    # what the run itself costs, and that is where the window must keep up.
    # The whole-program ratio is printed too: it carries Qt Widgets' own
    # start-up (the GUI libraries, the platform plugin, the fonts), paid once.
    t_win=() t_cli=() t_win10=() t_cli10=()
    for rep in $(seq "$REPS"); do
      programs=(window cli window10 cli10)
      for i in 0 1 2 3; do
        p=${programs[$(((i + rep) % 4))]}
        links=1000
        case $p in *10) links=10 ;; esac
        fresh_dir "$OUT"
        case $p in
          window*)
            run_timed "$WORK/window.log" env QT_QPA_PLATFORM=offscreen "$WINDOW_BENCH" run \
              "$WORK/services.ini" "$PORT_SMALL" "$OUT/window" "$links" \
              "$PAGES_HOST=127.0.0.1" "$SEARCH_HOST=127.0.0.1"
            expect_files "$OUT/window" 'prefix*.htm' "$links" "the window" ;;
          cli*)
            vok "$WORK/vok.log" "$OUT/cli" "$PORT_SMALL" "$links"
            expect_files "$OUT/cli" 'prefix*.htm' "$links" vok-cli ;;
        esac
        printf -v "T_$p" '%s' "$ELAPSED"
      done
      rm -rf "$OUT"
      t_win+=("$T_window") t_cli+=("$T_cli") t_win10+=("$T_window10") t_cli10+=("$T_cli10")
    done
    run_win=() run_cli=()
    for i in "${!t_win[@]}"; do
      run_win+=($(awk -v a="${t_win[i]}" -v b="${t_win10[i]}" 'BEGIN { printf "%.6f", a - b }'))
      run_cli+=($(awk -v a="${t_cli[i]}" -v b="${t_cli10[i]}" 'BEGIN { printf "%.6f", a - b }'))
    done
    r_win=($(ratios run_win run_cli))
    show "window, 1,000 links, seconds" "%.3f" "${t_win[@]}"
    show "vok-cli, 1,000 links, seconds" "%.3f" "${t_cli[@]}"
    show "window/cli, whole program" "%.2f" $(ratios t_win t_cli)
    show "window, 10 links (fixed cost), seconds" "%.3f" "${t_win10[@]}"
    show "vok-cli, 10 links (fixed cost), seconds" "%.3f" "${t_cli10[@]}"
    show "window/cli, the run (target <= 1.1)" "%.2f" "${r_win[@]}"
    SUMMARY_WINDOW=$(median "${r_win[@]}")
    echo "  one log line in the window's log, microseconds"
    at100=() at100k=()
    for rep in $(seq "$REPS"); do
      env QT_QPA_PLATFORM=offscreen "$WINDOW_BENCH" log >"$WORK/log.txt" 2>/dev/null
      read -r a b <"$WORK/log.txt"
      at100+=("$a") at100k+=("$b")
    done
    show "with 100 lines in the log" "%.1f" "${at100[@]}"
    show "with 100,000 lines in the log" "%.1f" "${at100k[@]}"
    show "100,000 / 100 (target 1)" "%.2f" $(ratios at100k at100)
  fi
  echo
fi

# ---------------------------------------------------------------- (e)

if wants e; then
  # The answer bound is all a result page may cost: a page that announces
  # more than it is allowed, one that never ends, and one just under the
  # bound made of tiny links (six million of them) must all stay within the
  # bound plus what the program needs anyway (for a page of 100 links). A
  # service of one's own reads its links out of href attributes and keeps
  # each once: its page of distinct links just under the bound must stay
  # there too, and so must every other format such a service may have: an
  # HTML page read with the tokenizer, an RSS and an Atom feed, a JSON
  # answer, each of distinct links, just under the bound and at the largest
  # size its reader is given (768 KiB for the tokenizer, 1.5 MiB for a feed or
  # JSON; beyond, the byte scanner reads the page or the answer is refused).
  BOUND=67108864
  echo "(e) hostile result pages, max_answer_bytes $BOUND (64 MiB), -n 1: peak resident memory, MB"
  printf '[network]\nmax_answer_bytes=%s\n[altavista]\nhost=%s\nown_domain=%s\n' \
    "$BOUND" "$SEARCH_HOST" "$SEARCH_HOST" >"$WORK/bounded.ini"
  kb_tiny=0 kb_worst=0 kb_cap=0
  kinds="tiny announced endless links own"
  for format in html rss atom json; do kinds+=" $format-cap $format-bound"; done
  for page in $kinds; do
    ini=$WORK/bounded.ini service=() format=
    case $page in *-cap | *-bound) format=${page%-*} ;; esac
    mode=$format
    [ "$format" = html ] && mode=anchors
    cap=$((1536 << 10))
    [ "$format" = html ] && cap=$(((768 << 10) - 1024))
    case $page in
      tiny) args=(links 1000) label="a page of 100 tiny links" ;;
      announced) args=(announced) label="Content-Length 256 MiB, endless body" ;;
      endless) args=(endless) label="no length, endless body" ;;
      # The header and a kilobyte to spare below the bound.
      links) args=(links $(((BOUND - 1024) / 10 * 10)))
        label="$(((BOUND - 1024) / 10)) tiny links, just under the bound" ;;
      own) args=(hrefs $(((BOUND - 1024) / 30 * 30)))
        label="$(((BOUND - 1024) / 30)) distinct hrefs, own service" ;;
      *-cap) args=("$mode" "$cap") label="format=$format, $((cap >> 10)) KiB of distinct links" ;;
      *-bound) args=("$mode" $((BOUND - 1024))) label="format=$format, 64 MiB of distinct links" ;;
    esac
    serve "$HOSTILE" "${args[@]}"
    port=$SERVED_PORT
    if [ "$page" = own ] || [ -n "$format" ]; then
      ini=$WORK/own.ini service=(-d own --resolve x.test=127.0.0.1)
      printf '[network]\nmax_answer_bytes=%s\n[service:Own]\nquery=http://%s:%s/search?q={terms}\nformat=%s\n' \
        "$BOUND" "$SEARCH_HOST" "$port" "${format:-html}" >"$ini"
    fi
    kb=()
    for rep in $(seq "$REPS"); do
      rm -rf "$OUT"
      # A page past the bound fails four times and ends the run with "Too
      # many errors": the exit status is not the point here.
      /usr/bin/time -f '%M' -o "$WORK/time.txt" "$VOK_CLI" -q -n 1 \
        --services "$ini" "${service[@]}" --resolve "$SEARCH_HOST=127.0.0.1" --port "$port" \
        -o "$OUT" bench >"$WORK/hostile.log" 2>&1 || true
      kb+=("$(tail -1 "$WORK/time.txt")")
      # A feed or JSON answer over its cap is refused, as a page over the
      # bound is.
      case $page in
        tiny | links | own | *-cap | html-bound) expect="Maximum number of links followed" ;;
        *) expect="Too many errors" ;;
      esac
      grep -q "^$expect\$" "$WORK/hostile.log" ||
        { echo "bench: vok-cli did not end the $page page with \"$expect\"" >&2; exit 1; }
    done
    unserve
    show "$label" "%.1f" $(megabytes "${kb[@]}")
    peak=$(median "${kb[@]}")
    peak=${peak%.*}
    if [ "$page" = tiny ]; then kb_tiny=$peak; elif [ "$peak" -gt "$kb_worst" ]; then kb_worst=$peak; fi
    case $page in *-cap) [ "$peak" -gt "$kb_cap" ] && kb_cap=$peak ;; esac
  done
  SUMMARY_MEMORY=$(awk -v w="$kb_worst" -v t="$kb_tiny" -v b="$BOUND" \
    'BEGIN { printf "%.1f", (w - t) / 1024 - b / 1048576 }')
  printf "    %-42s %s\n" "largest peak - bound - tiny page (target small)" "$SUMMARY_MEMORY"
  # What a page costs at most whatever the bound: a reader's largest page.
  printf "    %-42s %s\n" "largest peak at a reader's cap - tiny page" \
    "$(awk -v c="$kb_cap" -v t="$kb_tiny" 'BEGIN { printf "%.1f", (c - t) / 1024 }')"
  rm -rf "$OUT"
  echo
fi

# ---------------------------------------------------------------- (f)

if wants f; then
  # How each way of saving a page costs on the small pages: the run without
  # --save stores each page as it came, as --save raw does, so their ratio
  # shows what naming the mode costs; links and single read every page's
  # markup, and single looks for requisites too (these pages have none, so
  # this is the parsing and rewriting alone). With VOK_BENCH_BEFORE the
  # build from before the saving modes runs beside them (it has no --save
  # and stores as raw does), and raw's time over its time is the cost of the
  # whole change to a plain run.
  SAVE_LINKS=$SMALL_LINKS
  echo "(f) $SAVE_LINKS small pages, each way of saving them, seconds"
  modes=(none raw links single)
  [ -n "$BEFORE_CLI" ] && modes+=(before)
  t_none=() t_raw=() t_links=() t_single=() t_before=()
  for rep in $(seq "$REPS"); do
    for i in "${!modes[@]}"; do
      m=${modes[$(((i + rep) % ${#modes[@]}))]}
      fresh_dir "$OUT"
      save=() program=$VOK_CLI
      case $m in
        none) ;;
        before) program=$BEFORE_CLI ;;
        *) save=(--save "$m") ;;
      esac
      VOK_CLI_RUN=$program vok "$WORK/vok.log" "$OUT/vok" "$PORT_SMALL" "$SAVE_LINKS" "${save[@]}"
      expect_files "$OUT/vok" 'prefix*.htm' "$SAVE_LINKS" "vok-cli ($m)"
      printf -v "T_$m" '%s' "$ELAPSED"
    done
    rm -rf "$OUT"
    t_none+=("$T_none") t_raw+=("$T_raw") t_links+=("$T_links") t_single+=("$T_single")
    [ -n "$BEFORE_CLI" ] && t_before+=("$T_before")
  done
  [ -n "$BEFORE_CLI" ] && show "before (no saving modes)" "%.3f" "${t_before[@]}"
  show "without --save" "%.3f" "${t_none[@]}"
  show "--save raw" "%.3f" "${t_raw[@]}"
  show "--save links" "%.3f" "${t_links[@]}"
  show "--save single" "%.3f" "${t_single[@]}"
  show "raw/without" "%.2f" $(ratios t_raw t_none)
  show "links/without" "%.2f" $(ratios t_links t_none)
  show "single/without" "%.2f" $(ratios t_single t_none)
  if [ -n "$BEFORE_CLI" ]; then
    show "raw vs before (goal <= 1)" "%.2f" $(ratios t_raw t_before)
  else
    echo "    raw vs before: not run (script/bench --before builds the old tree)"
  fi
  echo
fi

# ---------------------------------------------------------------- (g)

if wants g; then
  # Many links at once where each one waits on the network: the 200 small
  # pages sit behind the latency relay, which adds a round trip to every
  # connection and every exchange (0 ms: the relay alone). nginx keeps
  # connections alive on this server. wget2 and aria2 get the list of the
  # pages' URLs; Vok runs a search whose one result page lists all 200, so
  # it fetches that page on top. Vok fetches at most connections_per_host (4
  # by default) from one host at once, and all 200 pages are on one; wget2
  # and aria2c take 8 from it, so a row of Vok at 8 a host shows what that
  # bound costs. Every address is 127.0.0.1 and every request goes through
  # the relay: the programs get the relay's port, and no proxy.
  for tool in wget2 aria2c; do
    command -v "$tool" >/dev/null || { echo "bench: needs $tool" >&2; exit 1; }
  done
  LATENCY_LINKS=200
  LATENCY_DELAYS="0 20 50"
  no_proxy=(env -u http_proxy -u https_proxy -u all_proxy -u HTTP_PROXY -u HTTPS_PROXY -u ALL_PROXY)
  echo "(g) $LATENCY_LINKS small pages (2 KB) through a relay adding a round trip, seconds"
  echo "  $(wget2 --version | head -1 | cut -d' ' -f1-3), $(aria2c --version | head -1);"\
    "Vok also fetches the one result page listing the $LATENCY_LINKS pages"
  latency_programs=(n8 n8h8 n1 today wget2 wget2r aria2c)
  { printf '[network]\nconnections_per_host=8\n'; cat "$WORK/services.ini"; } >"$WORK/per-host.ini"
  if ! "$VOK_CLI" --help | grep -q -- '--connections'; then
    echo "    vok-cli has no --connections option yet: the --connections rows are skipped"
    latency_programs=(today wget2 wget2r aria2c)
  fi
  declare -A LATENCY
  for delay in $LATENCY_DELAYS; do
    serve "$RELAY" --target "$PORT_WIDE" --delay "$delay" --seconds 3600
    list=$WORK/wide-urls.txt
    seq 0 $((LATENCY_LINKS - 1)) | sed "s|.*|http://127.0.0.1:$SERVED_PORT/p/&.htm|" >"$list"
    for p in "${latency_programs[@]}"; do LATENCY[$delay.$p]=; done
    for rep in $(seq "$REPS"); do
      count=${#latency_programs[@]}
      for i in $(seq 0 $((count - 1))); do
        p=${latency_programs[$(((i + rep) % count))]}
        fresh_dir "$OUT"
        case $p in
          n8 | n8h8 | n1 | today)
            connections=() services=$WORK/services.ini
            case $p in
              n8h8) connections=(--connections 8) services=$WORK/per-host.ini ;;
              n*) connections=(--connections "${p#n}") ;;
            esac
            SERVICES=$services vok "$WORK/vok.log" "$OUT/vok" "$SERVED_PORT" "$LATENCY_LINKS" \
              --proxy "" "${connections[@]}"
            expect_files "$OUT/vok" 'prefix*.htm' "$LATENCY_LINKS" "vok-cli ${connections[*]}" ;;
          wget2)
            run_timed "$WORK/wget2.log" "${no_proxy[@]}" wget2 -q --no-config --max-threads=8 \
              -i "$list" -P "$OUT/wget2"
            expect_files "$OUT/wget2" '*.htm' "$LATENCY_LINKS" wget2 ;;
          wget2r)
            # The same task as Vok's: the result page first, then its links.
            run_timed "$WORK/wget2.log" "${no_proxy[@]}" sh -c \
              'mkdir -p "$1" && wget2 -q --no-config -O "$1/results.htm" "$2" &&
               wget2 -q --no-config --max-threads=8 -i "$3" -P "$1"' \
              sh "$OUT/wget2r" "http://127.0.0.1:$SERVED_PORT/cgi-bin/query?q=bench" "$list"
            expect_files "$OUT/wget2r" '[0-9]*.htm' "$LATENCY_LINKS" "wget2 after the result page" ;;
          aria2c)
            run_timed "$WORK/aria2c.log" "${no_proxy[@]}" aria2c -q --no-conf -j 8 \
              -i "$list" -d "$OUT/aria2c"
            expect_files "$OUT/aria2c" '*.htm' "$LATENCY_LINKS" aria2c ;;
        esac
        LATENCY[$delay.$p]+=" $ELAPSED"
      done
      rm -rf "$OUT"
    done
    unserve
  done
  # latency_label PROGRAM: the line's name for one of latency_programs.
  latency_label() {
    case $1 in
      n8) echo "vok-cli --connections 8" ;;
      n8h8) echo "vok-cli --connections 8, 8 a host" ;;
      n1) echo "vok-cli --connections 1" ;;
      today) echo "vok-cli (no option)" ;;
      wget2) echo "wget2 --max-threads=8 -i" ;;
      wget2r) echo "wget2 the result page, then -i" ;;
      aria2c) echo "aria2c -j 8 -i" ;;
    esac
  }
  latency_ran() { [ -n "${LATENCY[$1]+set}" ]; }
  # latency_ratios A B: the time of A over the time of B, each
  # DELAY.PROGRAM, repetition by repetition, one a line.
  latency_ratios() {
    local -a t_a t_b
    read -ra t_a <<<"${LATENCY[$1]}"
    read -ra t_b <<<"${LATENCY[$2]}"
    ratios t_a t_b
  }
  # latency_ratio LABEL A B: the line of latency_ratios A B, when both ran.
  latency_ratio() {
    latency_ran "$2" && latency_ran "$3" || return 0
    show "$1" "%.2f" $(latency_ratios "$2" "$3")
  }
  for delay in $LATENCY_DELAYS; do
    echo "  $delay ms"
    for p in "${latency_programs[@]}"; do show "$(latency_label "$p")" "%.3f" ${LATENCY[$delay.$p]}; done
    latency_ratio "time N=8 / wget2" "$delay.n8" "$delay.wget2"
    latency_ratio "time N=8 / aria2c" "$delay.n8" "$delay.aria2c"
    latency_ratio "time N=8, 8 a host / wget2" "$delay.n8h8" "$delay.wget2"
    latency_ratio "time N=8, 8 a host / wget2 result page first" "$delay.n8h8" "$delay.wget2r"
    latency_ratio "time N=8 / N=1" "$delay.n8" "$delay.n1"
    latency_ratio "time no option / wget2" "$delay.today" "$delay.wget2"
  done
  if latency_ran 50.n8; then
    echo "  goals"
    latency_ratio "50 ms: time N=8 / wget2 (goal <= 1)" 50.n8 50.wget2
    latency_ratio "50 ms: the same task, 8 a host (goal <= 1)" 50.n8h8 50.wget2r
    latency_ratio "0 ms: time N=8 / N=1 (goal <= 1)" 0.n8 0.n1
    latency_ratio "0 ms: time N=1 / no option (goal <= 1)" 0.n1 0.today
    SUMMARY_LATENCY=$(median $(latency_ratios 50.n8 50.wget2))
  fi
  echo
fi

# ---------------------------------------------------------------- plot

if wants plot; then
  echo "Links per second against links per run (small pages)"
  table=$RESULTS/links_per_second.tsv
  printf 'links\tVok\twget\n' >"$table"
  for n in 10 100 1000 10000; do
    if [ -z "${PLOT_VOK[$n]:-}" ]; then
      tv=() tw=()
      for rep in $(seq "$REPS"); do
        small_round "$n" "$rep"
        tv+=("$T_vok") tw+=("$T_wget")
      done
      PLOT_VOK[$n]=$(median $(rates "$n" "${tv[@]}"))
      PLOT_WGET[$n]=$(median $(rates "$n" "${tw[@]}"))
    fi
    printf '    %6d links: Vok %6.0f/s, wget %6.0f/s\n' "$n" "${PLOT_VOK[$n]}" "${PLOT_WGET[$n]}"
    printf '%d\t%s\t%s\n' "$n" "${PLOT_VOK[$n]}" "${PLOT_WGET[$n]}" >>"$table"
  done
  "$PLOT" "$table" "$RESULTS/links_per_second.png" 2> >(grep -v XDG_RUNTIME_DIR >&2)
  echo "    plot: $(basename "$RESULTS")/links_per_second.png"
  echo
fi

fmt() { [ "$1" = n/a ] && echo n/a || awk -v v="$1" 'BEGIN { printf "%.3g", v }'; }
echo "small pages vok/wget $(fmt "$SUMMARY_SMALL"); big page vok/wget $(fmt "$SUMMARY_BIG");"\
  "parse vok/grep $(fmt "$SUMMARY_PARSE"); window/cli $(fmt "$SUMMARY_WINDOW");"\
  "hostile page over the bound $(fmt "$SUMMARY_MEMORY") MB;"\
  "50 ms N=8/wget2 $(fmt "$SUMMARY_LATENCY")"
