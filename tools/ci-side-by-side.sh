#!/usr/bin/env bash
# What a cold CI run costs at two commits, measured side by side under the same load.
#   tools/ci-side-by-side.sh <commit-a> <commit-b> [cores-a] [cores-b]     cores default to 4,5 and 6,7
#   tools/ci-side-by-side.sh --report <folder>                             the figures of a finished measurement
# Each commit gets a fresh clone of this repository in a folder of its own under /tmp, with a copy of ../shared
# beside it (as CI has it) and an empty compiler cache of its own; then both run `CI=true bash .ci/run` at the same
# time, each pinned (taskset) to two cores of its own, under /usr/bin/time -v. The steps are timed where .ci/run
# reaches them, through stand-ins for cmake and ctest first on the PATH, so that an old commit's .ci/run is
# measured as it is: the Release build, the suite, the sanitizer build, the sanitizer suite, and the fuzz step
# (its build and its runs) with the rest. The load average is sampled each minute. At the end: the wall time and
# CPU-minutes (user + system) of each step and run, and the ratio of b to a.
# The folders stay for their logs (each run's output in run.log, the step times in steps.log).
# CI_SIDE_BY_SIDE_RUN sets what each side runs instead of .ci/run (a part of it, e.g. "./test --sanitize &&
# tools/fuzz.sh 5").
set -euo pipefail
if [[ $# -lt 2 ]]; then
  sed -n '2,4p' "$0" >&2
  exit 2
fi
# CPU-minutes and wall of one side's run, and of each of its steps.
report() {
  local side=$1 commit=$2 dir="$root/$1"
  local user sys wall step_cpu step_wall
  if [[ -f "$dir/status" ]]; then
    echo "== $side: ${commit:0:10}, exit status $(cat "$dir/status")"
  else
    echo "== $side: ${commit:0:10}, still running after $((($(date +%s) - $(cat "$dir/started")) / 60)) min"
  fi
  while IFS='|' read -r step _ times; do
    read -r e u s <<<"$times"
    awk -v n="$step" -v e="$e" -v u="$u" -v s="$s" \
      'BEGIN { printf "  %-32s wall %6.1f min  CPU %6.1f min (user %.0f s + system %.0f s)\n", n, e / 60, (u + s) / 60, u, s }'
  done < <(cat "$dir/steps.log" 2>/dev/null)
  echo "  tests: $(grep -h 'tests passed' "$dir/run.log" | tr '\n' ' ')"
  [[ -f "$dir/status" ]] || return 0
  user=$(awk -F': ' '/User time/ {print $2}' "$dir/time.log")
  sys=$(awk -F': ' '/System time/ {print $2}' "$dir/time.log")
  wall=$(($(cat "$dir/ended") - $(cat "$dir/started")))
  read -r step_wall step_cpu < <(awk -F'|' '{ split($3, t, " "); w += t[1]; c += t[2] + t[3] } END { print w + 0, c + 0 }' "$dir/steps.log")
  awk -v w="$wall" -v sw="$step_wall" -v u="$user" -v s="$sys" -v sc="$step_cpu" \
    'BEGIN { printf "  %-32s wall %6.1f min  CPU %6.1f min\n", "the rest (fuzz runs, set-up)", (w - sw) / 60, (u + s - sc) / 60
             printf "  %-32s wall %6.1f min  CPU %6.1f min (user %.0f s + system %.0f s)\n", "the whole run", w / 60, (u + s) / 60, u, s }'
  echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" >"$dir/totals"
}
report_all() {
  report a "$(cat "$root/a/commit")"
  report b "$(cat "$root/b/commit")"
  [[ -f "$root/a/totals" && -f "$root/b/totals" ]] || return 0
  read -r wall_a cpu_a <"$root/a/totals"
  read -r wall_b cpu_b <"$root/b/totals"
  awk -v wa="$wall_a" -v wb="$wall_b" -v ca="$cpu_a" -v cb="$cpu_b" \
    'BEGIN { printf "b / a: wall %.1f %%, CPU %.1f %%\n", 100 * wb / wa, 100 * cb / ca }'
  echo "load average (1 min) during the runs, lowest-highest: $(awk '{ print $2 }' "$root/load.log" | sort -n | sed -n '1p;$p' | paste -sd-)"
}

if [[ "$1" == "--report" ]]; then
  root=$2
  report_all
  exit 0
fi

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
shared="$repo/../shared"
a=$(git -C "$repo" rev-parse --verify "$1^{commit}")
b=$(git -C "$repo" rev-parse --verify "$2^{commit}")
cores_a=${3:-4,5}
cores_b=${4:-6,7}
run=${CI_SIDE_BY_SIDE_RUN:-bash .ci/run}
root=$(mktemp -d /tmp/ci-side-by-side.XXXXXX)
# Open to every user, as a checkout is: the tests that run the program as another user need to reach it.
chmod 755 "$root"
echo "side by side in $root: a = ${a:0:10} on cores $cores_a, b = ${b:0:10} on cores $cores_b, each running: $run"

# A stand-in for cmake or ctest: runs the real one under /usr/bin/time and appends a line to steps.log, named
# after what it did (a build and its folder, or a suite and its folder). Configuring is not logged.
make_stand_ins() {
  local bin=$1 log=$2 tool
  mkdir -p "$bin"
  for tool in cmake ctest; do
    cat >"$bin/$tool" <<EOF
#!/usr/bin/env bash
real=\$(PATH=\${PATH#$bin:} command -v $tool)
step=""
args=("\$@")
for ((i = 0; i < \${#args[@]}; ++i)); do
  case "\${args[i]}" in
    --build) step="build \${args[i+1]}" ;;
    --test-dir) step="suite \${args[i+1]}" ;;
    --target) step="\$step (\${args[i+1]})" ;;
  esac
done
if [[ -z "\$step" ]]; then
  exec "\$real" "\$@"
fi
start=\$(date +%s)
status=0
/usr/bin/time -o "$log.tmp.\$\$" -f "%e %U %S" "\$real" "\$@" || status=\$?
printf '%s|%s|%s\n' "\$step" "\$start" "\$(tail -n 1 "$log.tmp.\$\$")" >>"$log"
rm -f "$log.tmp.\$\$"
exit \$status
EOF
    chmod +x "$bin/$tool"
  done
}

start_side() {
  local side=$1 commit=$2 cores=$3 dir="$root/$1"
  mkdir -p "$dir"
  echo "$commit" >"$dir/commit"
  git clone --quiet --no-checkout "$repo" "$dir/orvalis"
  git -C "$dir/orvalis" checkout --quiet --detach "$commit"
  cp -a "$shared" "$dir/shared"
  mkdir "$dir/orvalis/.ccache" "$dir/tmp"
  make_stand_ins "$dir/bin" "$dir/steps.log"
  (
    cd "$dir/orvalis"
    export PATH="$dir/bin:$PATH" CI=true CCACHE_DIR="$dir/orvalis/.ccache" TMPDIR="$dir/tmp"
    date +%s >"$dir/started"
    status=0
    taskset -c "$cores" /usr/bin/time -v -o "$dir/time.log" bash -c "$run" >"$dir/run.log" 2>&1 || status=$?
    date +%s >"$dir/ended"
    echo "$status" >"$dir/status"
  ) &
}

start_side a "$a" "$cores_a"
pid_a=$!
start_side b "$b" "$cores_b"
pid_b=$!
while kill -0 "$pid_a" 2>/dev/null || kill -0 "$pid_b" 2>/dev/null; do
  echo "$(date -u +%H:%M) $(cut -d' ' -f1-3 /proc/loadavg)" >>"$root/load.log"
  sleep 60
done
wait "$pid_a" "$pid_b" || true

report_all | tee "$root/report.txt"
