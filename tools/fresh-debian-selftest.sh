#!/usr/bin/env bash
# Tries what tools/fresh-debian.sh does with its cache and its kept root (where they may be, with another user's
# folders and links on the way), with a cache it unpacks and with its cleanup, without debootstrap or a mirror.
# Stand-ins play the slow or outside parts: debootstrap (it copies a tiny root of a few host programs, whose apt-get,
# dpkg-query and git are scripts, and whose ./test does what the case asks: pass, leave a daemon behind, or fork
# without end), mount (a folder of ours is bound in place of /dev), umount (it fails, or is slow), readlink (the
# process whose root it reads is gone by the kill) and the host's git (it may put a link in the cache's place once
# the script has checked it). Every case runs in a folder of its own whose name holds a blank, under one temporary
# folder that goes at the end; the script under test makes its roots and caches there too.
#   tools/fresh-debian-selftest.sh [<script>]     the script to try, by default tools/fresh-debian.sh beside this one
# Needs root and mount namespaces, as the script itself does. Prints one line per check and ends with 1 when any
# check failed.
set -euo pipefail
[[ $(id -u) -eq 0 ]] || { echo "tools/fresh-debian-selftest.sh must run as root, as its script" >&2; exit 2; }
unset FRESH_DEBIAN_OWN_MOUNTS
# The script reads this checkout (git status, git bundle); without optional locks git status does not refresh its
# index either, so that nothing outside the temporary folder is written.
export GIT_OPTIONAL_LOCKS=0
script=$(realpath "${1:-$(dirname "$0")/fresh-debian.sh}")
real_mount=$(type -P mount) real_umount=$(type -P umount) real_readlink=$(type -P readlink) real_git=$(type -P git)
# Another user, for the cases that need one: a uid (chown takes the number; no entry in /etc/passwd is needed).
other=1600
# The folders made here are root's alone, as the script asks of those of its cache and its kept root.
umask 022
# Background jobs in their own process groups, with SIGINT left as it is: a script started in the background by a
# shell without job control ignores SIGINT, and could not be tried with it.
set -m

work=$(mktemp -d "${TMPDIR:-/tmp}/fresh-debian-selftest.XXXXXX")
chmod 700 "$work"
bin=$work/bin ctl=$work/ctl template=$work/template host=$work/host
mkdir -p "$bin" "$ctl" "$host"

# Processes whose root is under a folder: whatever a run left running in its roots.
processes_under() { # <folder>
  local pid link
  for pid in /proc/[0-9]*; do
    link=$(readlink "$pid/root" 2>/dev/null) || continue
    [[ $link == "$1"/* ]] && echo "${pid#/proc/}"
  done
  return 0
}
# The script's mounts live in its own mount namespace, never in this one: should one show here all the same, the
# folder is left as it is.
mounts_under() { # <folder>: the mount points under it, as /proc/self/mountinfo writes them
  local escaped
  escaped=$(printf '%s/' "$1" | sed 's/\\/\\134/g; s/ /\\040/g; s/\t/\\011/g')
  awk -v prefix="$escaped" 'index($5, prefix) == 1 { print $5 }' /proc/self/mountinfo
}
finish() {
  local left
  [[ -z $pid ]] || kill -KILL "$pid" 2>/dev/null || true
  for left in $(processes_under "$work"); do kill -KILL "$left" 2>/dev/null || true; done
  sleep 0.2
  if [[ -n $(mounts_under "$work") ]]; then
    echo "something is mounted under $work: it is left there" >&2
  else
    rm -rf --one-file-system "$work"
  fi
}
pid=""
trap finish EXIT

# --- the stand-ins on the host --------------------------------------------------------------------------------------
cat >"$bin/debootstrap" <<'EOF'
#!/bin/bash
# Stands in for debootstrap <options> <suite> <root> <mirror>: copies the stand-in root and the case to play.
root=${*: -2:1}
cp -a "$STANDIN_TEMPLATE/." "$root/"
cp "$STANDIN_CTL/case" "$root/standin/case"
EOF
cat >"$bin/mount" <<EOF
#!/bin/bash
# Stands in for mount: binds the folder named in \$STANDIN_CTL/dev-source, when there is one, in place of /dev.
if [[ -s \$STANDIN_CTL/dev-source && \$1 == --bind && \$2 == /dev ]]; then
  set -- --bind "\$(cat "\$STANDIN_CTL/dev-source")" "\$3"
fi
exec $real_mount "\$@"
EOF
cat >"$bin/umount" <<EOF
#!/bin/bash
# Stands in for umount as \$STANDIN_CTL/umount says: "fail" (busy, even lazily), "fail-plain" (busy unless lazy),
# "slow" (a second before each), or as umount.
lazy=0
for arg; do [[ \$arg == -l || \$arg == --lazy || \$arg == -*l* && \$arg != --* ]] && lazy=1; done
case \$(cat "\$STANDIN_CTL/umount") in
  fail) echo "umount: target is busy (stand-in)" >&2; exit 32 ;;
  fail-plain) [[ \$lazy == 1 ]] || { echo "umount: target is busy (stand-in)" >&2; exit 32; } ;;
  slow) sleep 1 ;;
esac
exec $real_umount "\$@"
EOF
cat >"$bin/readlink" <<EOF
#!/bin/bash
# Stands in for readlink. Asked for /proc/<pid>/root while \$STANDIN_CTL/readlink names a folder, it ends that process
# before answering when its root is in the folder: the process is gone by the time it is killed, as one that ends on
# its own between the look and the kill.
answer=\$($real_readlink "\$@") || exit
folder=\$(cat "\$STANDIN_CTL/readlink")
if [[ -n \$folder && \$answer == "\$folder"/* && \${*: -1} =~ ^/proc/([0-9]+)/root\$ ]]; then
  kill -KILL "\${BASH_REMATCH[1]}"
  for ((i = 0; i < 100; ++i)); do kill -0 "\${BASH_REMATCH[1]}" 2>/dev/null || break; sleep 0.01; done
fi
printf '%s\n' "\$answer"
EOF
cat >"$bin/git" <<EOF
#!/bin/bash
# Stands in for git on the host: when \$STANDIN_CTL/swap names a cache and a file (a line each), it first puts a link
# to the file in the cache's place, once: a cache replaced after the script's checks, before the script reads it.
if [[ -s \$STANDIN_CTL/swap ]]; then
  { read -r cache && read -r target; } <"\$STANDIN_CTL/swap"
  : >"\$STANDIN_CTL/swap"
  ln -sfn -- "\$target" "\$cache"
  chown -h $other "\$cache"
fi
exec $real_git "\$@"
EOF
chmod 755 "$bin"/*

# --- the stand-in root: a few host programs, and scripts for what a Debian root would run ---------------------------
mkdir -p "$template"
for program in bash dash env cat cp rm mkdir chmod sleep true; do
  path=$(type -P "$program")
  cp -L --parents "$path" "$template"/
  for library in $(ldd "$path" | grep -o '/[^ ]*'); do cp -L --parents "$library" "$template"/; done
done
mkdir -p "$template"/{bin,usr/bin,etc,srv,standin}
[[ -e $template/bin/sh ]] || ln -s "$(type -P dash)" "$template/bin/sh"
for program in bash env cat cp rm mkdir chmod sleep true; do
  path=$(type -P "$program")
  [[ -e $template/bin/$program ]] || ln -s "$path" "$template/bin/$program"
  [[ -e $template/usr/bin/$program ]] || ln -s "$path" "$template/usr/bin/$program"
done
printf '#!/bin/bash\nexit 0\n' >"$template/usr/bin/apt-get"
printf '#!/bin/bash\necho .\n' >"$template/usr/bin/dpkg-query"
cat >"$template/usr/bin/git" <<'EOF'
#!/bin/bash
# Stands in for git in the root: "clone <bundle> <folder>" checks that the bundle came in and makes the folder with
# the stand-in ./test and ./run.
while [[ $1 == -c || $1 == -C ]]; do shift 2; done
if [[ $1 == clone ]]; then
  bundle=${*: -2:1} folder=${*: -1}
  [[ -s $bundle ]] || { echo "stand-in git: no bundle at $bundle" >&2; exit 1; }
  mkdir -p "$folder" && cp /standin/test /standin/run "$folder"/
fi
EOF
cat >"$template/standin/test" <<'EOF'
#!/bin/bash
# The stand-in ./test: "pass" ends with 0; "daemon" leaves a process behind and waits; "fork" forks without end.
case $(cat /standin/case) in
  daemon) sleep 600 & echo >/srv/ready; sleep 600 ;;
  fork) for i in 1 2 3 4 5 6; do (while :; do /bin/true; done) & done; echo >/srv/ready; sleep 600 ;;
  *) echo "stand-in ./test"; exit 0 ;;
esac
EOF
printf '#!/bin/bash\necho "stand-in ./run"\n' >"$template/standin/run"
echo pass >"$template/standin/case"
chmod 755 "$template/usr/bin"/{apt-get,dpkg-query,git} "$template/standin"/{test,run}

# --- running the script ---------------------------------------------------------------------------------------------
failures=0 shown=""
# <what> <command...>: one line, ok or FAILED, for the check the command makes; after the first FAILED of a case,
# the end of its log.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "  ok      $what"
  else
    echo "  FAILED  $what"
    failures=$((failures + 1))
    if [[ $shown != "$case_dir" && -f "$case_dir.log" ]]; then
      shown=$case_dir
      sed 's/^/          | /' "$case_dir.log" | tail -n 12
    fi
  fi
}
# A new case: its folder (the name holds a blank, as a TMPDIR may) and the stand-ins' settings.
case_dir="" cases=0
# <name> <stand-in ./test: pass, daemon or fork> <umount: as-is, fail, fail-plain or slow> [vanishing: readlink ends
# the process whose root it reads]
new_case() {
  cases=$((cases + 1))
  echo "== $cases. $1"
  case_dir="$work/case $cases"
  mkdir -p "$case_dir"
  echo "$2" >"$ctl/case"
  echo "$3" >"$ctl/umount"
  : >"$ctl/readlink"
  if [[ ${4:-} == vanishing ]]; then echo "$case_dir" >"$ctl/readlink"; fi
  : >"$ctl/dev-source"
  : >"$ctl/swap"
}
start() { # <script's arguments...>: starts the script on the case, in the background, its output to the case's log
  STANDIN_CTL=$ctl STANDIN_TEMPLATE=$template PATH="$bin:$PATH" TMPDIR=$case_dir \
    "$script" "$@" >>"$case_dir.log" 2>&1 </dev/null &
  pid=$!
}
status=0
finish_run() { # waits for the script (a minute at most) and leaves its exit status in $status
  local i
  for ((i = 0; i < 600; ++i)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2>/dev/null && { echo "  the script still runs after a minute: killed" >&2; kill -KILL "$pid"; }
  status=0
  wait "$pid" 2>/dev/null || status=$?
}
run() { start "$@"; finish_run; }
roots() { compgen -G "$case_dir/fresh-debian.*" || true; }
no_root_left() { [[ -z $(roots) ]]; }
no_process_left() { [[ -z $(processes_under "$case_dir") ]]; }
logged() { grep -q -- "$1" "$case_dir.log"; }
status_is() { [[ $status -eq $1 ]]; }
status_not() { [[ $status -ne $1 ]]; }
same_file() { cmp -s "$1" "$2"; }
usual_end() { # the root and its processes are gone
  check "no root is left" no_root_left
  check "no process is left in a root" no_process_left
}

# --- the cache and the kept root: where they may be, and how the cache is written and read -------------------------
# In each case "his" is a folder of the other user's, "rootonly" one only root can enter.
his_folder() { mkdir -m 0755 "$case_dir/his" && chown "$other" "$case_dir/his"; }
his_link() { ln -s "$1" "$2" && chown -h "$other" "$2"; } # <target> <link>
empty() { [[ -z $(ls -A "$1" 2>/dev/null) ]]; }           # <folder>: empty or missing
refused() { # <what the log must say>: the run was refused, for that reason, before a root was made
  check "refused (exit status $status)" status_not 0
  check "the reason is named: $1" logged "$1"
  usual_end
}
echo "root's own file" >"$host/precious"
cp "$host/precious" "$host/precious.orig"
for mode in 0777 1777 0775; do
  new_case "cache in a folder of mode $mode" pass as-is
  mkdir -m "$mode" "$case_dir/shared"
  ln -s "$host/precious" "$case_dir/shared/root.tar.tmp"
  chown -h nobody "$case_dir/shared/root.tar.tmp"
  run --cache "$case_dir/shared/root.tar"
  refused "shared may be written by others"
  check "root's file behind the other user's link is unchanged" same_file "$host/precious" "$host/precious.orig"
  check "no cache was made" test ! -e "$case_dir/shared/root.tar"
done

new_case "cache as another user's link, in his folder, to a folder only root can write" pass as-is
his_folder
mkdir -m 0700 "$case_dir/rootonly"
his_link "$case_dir/rootonly/new.tar" "$case_dir/his/c.tar"
run --cache "$case_dir/his/c.tar"
refused "his belongs to uid $other"
check "nothing was written in the folder the link points to" empty "$case_dir/rootonly"

new_case "cache as another user's link, in a folder of root's, to a folder only root can write" pass as-is
mkdir -m 0755 "$case_dir/cache"
mkdir -m 0700 "$case_dir/rootonly"
his_link "$case_dir/rootonly/new.tar" "$case_dir/cache/c.tar"
run --cache "$case_dir/cache/c.tar"
refused "c.tar: it is a symbolic link"
check "nothing was written in the folder the link points to" empty "$case_dir/rootonly"

new_case "cache through another user's link, on the way, to a folder only root can write" pass as-is
mkdir -m 0755 "$case_dir/cache"
mkdir -m 0700 "$case_dir/rootonly"
his_link "$case_dir/rootonly" "$case_dir/cache/way"
run --cache "$case_dir/cache/way/c.tar"
refused "way is a symbolic link"
check "nothing was written in the folder the link points to" empty "$case_dir/rootonly"

new_case "cache in a folder another user owns" pass as-is
his_folder
run --cache "$case_dir/his/c.tar"
refused "his belongs to uid $other"
check "nothing was written in his folder" empty "$case_dir/his"

for above in "his:another user owns:his belongs to uid $other" "open:of mode 0777:open may be written by others"; do
  IFS=: read -r folder named reason <<<"$above"
  new_case "cache in a folder of root's in a folder $named" pass as-is
  if [[ $folder == his ]]; then his_folder; else mkdir -m 0777 "$case_dir/open"; fi
  mkdir -m 0755 "$case_dir/$folder/cache"
  run --cache "$case_dir/$folder/cache/root.tar"
  refused "$reason"
  check "no cache was made" empty "$case_dir/$folder/cache"
done

for play in "owner $other" "mode 0666"; do
  new_case "a cache found there of $play" pass as-is
  mkdir -m 0755 "$case_dir/cache"
  echo "not a tarball" >"$case_dir/cache/root.tar"
  if [[ $play == owner* ]]; then chown "$other" "$case_dir/cache/root.tar"; else chmod 0666 "$case_dir/cache/root.tar"; fi
  run --cache "$case_dir/cache/root.tar" --keep "$case_dir/kept"
  refused "root.tar: it is not a plain file that root alone can write"
  check "nothing was unpacked" empty "$case_dir/kept"
done

new_case "cache in a new folder under a sticky folder of root's (as /var/tmp)" pass as-is
mkdir -m 1777 "$case_dir/sticky"
run --cache "$case_dir/sticky/cache/root.tar"
check "made (exit status $status)" status_is 0
made=$case_dir/sticky/cache/root.tar
check "the cache is a plain file of root's" test -f "$made" -a ! -L "$made" -a -O "$made"
check "nothing else is in its folder" test "$(ls -A "$case_dir/sticky/cache")" = root.tar
usual_end
run --cache "$case_dir/sticky/cache/root.tar"
check "read by the next run (exit status $status)" status_is 0
check "the next run took the root from it" logged "the bare root from"
usual_end

# A later run, the cache of root's replaced by another user's link to his tarball (a copy of the good one): before the
# run starts, and after its checks, before the cache is read (the stand-in git on the host swaps it).
for when in "before the run" "after the checks"; do
  new_case "the cache replaced by another user's link $when" pass as-is
  mkdir -m 0755 "$case_dir/cache"
  his_folder
  install -m 0600 "$made" "$case_dir/cache/root.tar"
  install -m 0644 -o "$other" "$made" "$case_dir/his/his.tar"
  if [[ $when == before* ]]; then
    rm "$case_dir/cache/root.tar"
    his_link "$case_dir/his/his.tar" "$case_dir/cache/root.tar"
  else
    printf '%s\n' "$case_dir/cache/root.tar" "$case_dir/his/his.tar" >"$ctl/swap"
  fi
  run --cache "$case_dir/cache/root.tar" --keep "$case_dir/kept"
  refused "root.tar: it is a symbolic link"
  check "nothing was unpacked" empty "$case_dir/kept"
  [[ $when == before* ]] || check "the run had gone past its checks" logged "the bare root from"
done

for play in "owner $other" "mode 0777" "mode 0775" "mode 1777"; do
  new_case "--keep: a folder that exists, of $play" pass as-is
  mkdir -m 0755 "$case_dir/kept"
  if [[ $play == owner* ]]; then
    chown "$other" "$case_dir/kept"
    reason="kept belongs to uid $other"
  else
    chmod "${play#mode }" "$case_dir/kept"
    reason="kept may be written by others"
  fi
  run --keep "$case_dir/kept"
  refused "$reason"
  check "nothing was put in it" empty "$case_dir/kept"
done

new_case "--keep: a new folder in a folder another user owns" pass as-is
his_folder
run --keep "$case_dir/his/kept"
refused "his belongs to uid $other"
check "nothing was made in his folder" empty "$case_dir/his"

new_case "--keep: another user's link to a folder only root can write" pass as-is
mkdir -m 0700 "$case_dir/rootonly"
his_link "$case_dir/rootonly" "$case_dir/kept"
run --keep "$case_dir/kept"
refused "kept is a symbolic link"
check "nothing was put in the folder it points to" empty "$case_dir/rootonly"

new_case "--keep: the root stays" pass as-is
run --keep "$case_dir/kept root"
check "the run passes (exit status $status)" status_is 0
check "the root is there, with the clone" test -x "$case_dir/kept root/srv/orvalis/test"
check "no process is left in it" no_process_left
run --keep "$case_dir/kept root"
check "the same --keep again, the root still in it: refused (exit status $status)" status_not 0
check "the reason is named" logged "kept root: it is not empty"
find "$case_dir/kept root" -mindepth 1 -maxdepth 1 -exec rm -rf --one-file-system {} +
chmod 0700 "$case_dir/kept root"
run --keep "$case_dir/kept root"
check "the same --keep again, emptied (mode 0700): the run passes (exit status $status)" status_is 0
check "the root is there again, with the clone" test -x "$case_dir/kept root/srv/orvalis/test"

# --- caches that would reach outside the root -----------------------------------------------------------------------
# Each is the stand-in root with a change, written as the script writes its cache (members in name order).
cache_of() { # <tree> <tarball> [tar options...]
  local tree=$1 tarball=$2
  shift 2
  tar -cf "$tarball" -C "$tree" --sort=name "$@" .
}
tree_case() { # <name>: a new case and, in $tree, a copy of the stand-in root to change
  new_case "$1" pass as-is
  tree=$case_dir/tree
  mkdir -m 0755 "$case_dir/cache"
  cp -a "$template" "$tree"
}

tree_case "cache whose /etc/resolv.conf is a link to a file outside"
echo "outside's resolv.conf" >"$host/resolv.conf"
cp "$host/resolv.conf" "$host/resolv.conf.orig"
ln -s "$host/resolv.conf" "$tree/etc/resolv.conf"
cache_of "$tree" "$case_dir/cache/root.tar"
run --cache "$case_dir/cache/root.tar"
check "the file outside is unchanged" same_file "$host/resolv.conf" "$host/resolv.conf.orig"
check "the run passes (exit status $status)" status_is 0
usual_end

tree_case "cache whose /srv is a link to a folder outside"
mkdir -p "$host/srv/orvalis"
chmod 700 "$host/srv/orvalis"
rmdir "$tree/srv" && ln -s "$host/srv" "$tree/srv"
cache_of "$tree" "$case_dir/cache/root.tar"
run --cache "$case_dir/cache/root.tar"
check "nothing was written in the folder outside" test "$(ls -A "$host/srv")" = orvalis
check "its mode is unchanged" test "$(stat -c %a "$host/srv/orvalis")" = 700
usual_end

tree_case "cache whose /proc is a link to a place outside"
ln -s "$host/proc-here" "$tree/proc"
cache_of "$tree" "$case_dir/cache/root.tar"
run --cache "$case_dir/cache/root.tar"
check "nothing was made outside" test ! -e "$host/proc-here"
check "refused (exit status $status)" status_not 0
usual_end

mkdir -p "$host/through"
tree_case "cache with a member written through a link to a folder outside"
ln -s "$host/through" "$tree/evil"
echo planted >"$tree/evil_planted"
cache_of "$tree" "$case_dir/cache/root.tar" --transform 's,^\./evil_planted$,./evil/planted,'
run --cache "$case_dir/cache/root.tar"
check "nothing was written outside" test -z "$(ls -A "$host/through")"
check "refused (exit status $status)" status_not 0
check "the member is named" logged "evil/planted"
usual_end

tree_case "cache with a hard link whose target is through a link to a folder outside"
ln -s "$host/through" "$tree/evil"
echo planted >"$tree/f"
ln "$tree/f" "$tree/h"
cache_of "$tree" "$case_dir/cache/root.tar" --transform 's,^\./f$,./evil/f,hRS'
run --cache "$case_dir/cache/root.tar"
check "nothing was written outside" test -z "$(ls -A "$host/through")"
check "refused (exit status $status)" status_not 0
usual_end

tree_case "cache with a member whose name climbs out with .."
echo planted >"$tree/up"
cache_of "$tree" "$case_dir/cache/root.tar" -P --transform 's,^\./up$,./srv/../../up,'
run --cache "$case_dir/cache/root.tar"
check "nothing was written beside the root" test ! -e "$case_dir/up"
check "refused (exit status $status)" status_not 0
usual_end

# --- mounts that cannot be unmounted, under a root whose path holds a blank -----------------------------------------
# A folder beside the root, on the same file system, is bound in place of /dev: removing the root across it would
# remove its files.
for mode in fail fail-plain; do
  new_case "a mount that cannot be unmounted ($mode)" pass "$mode"
  mkdir -p "$case_dir/victim"
  echo keep >"$case_dir/victim/a"
  echo keep >"$case_dir/victim/b"
  echo "$case_dir/victim" >"$ctl/dev-source"
  run
  check "the run passes (exit status $status)" status_is 0
  check "the bound folder's files are still there" test -f "$case_dir/victim/a" -a -f "$case_dir/victim/b"
  if [[ $mode == fail ]]; then
    check "the root is left, and said so" logged "still mounted"
  else
    usual_end
  fi
done

# --- signals during the run and during the cleanup ------------------------------------------------------------------
wait_ready() { # until the stand-in ./test has started in the root (half a minute at most)
  local i
  for ((i = 0; i < 300; ++i)); do
    compgen -G "$case_dir/fresh-debian.*/srv/ready" >/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
signals() { # <signal>...: sends them half a second apart, the cleanup (slow umounts) taking several seconds
  local signal
  for signal; do kill "-$signal" "$pid" 2>/dev/null || true; sleep 0.5; done
}
for pair in "INT INT TERM" "TERM TERM HUP"; do
  new_case "signals $pair, a daemon in the root" daemon slow
  start
  check "the stand-in ./test started" wait_ready
  signals $pair
  finish_run
  check "ends as interrupted (exit status $status)" test "$status" -ge 128
  usual_end
done

# The cleanup looks for the processes in the root and kills them: one may end, or fork, in between.
for play in "daemon as-is vanishing" "fork as-is"; do
  read -r test_play _ readlink_play <<<"$play"
  new_case "TERM, the stand-in ./test playing: $test_play${readlink_play:+ (gone between look and kill)}" $play
  start
  check "the stand-in ./test started" wait_ready
  signals TERM
  finish_run
  check "ends as interrupted (exit status $status)" test "$status" -ge 128
  usual_end
done

echo "== $failures failed check(s)"
[[ $failures -eq 0 ]]
