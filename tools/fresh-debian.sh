#!/usr/bin/env bash
# Runs ./test and a headless ./run as a new user would, on a bare Debian 12: a minimal root made with debootstrap
# (bookworm, variant minbase) that gets only git and ca-certificates, a clone of this checkout's current commit in
# it, and then both commands in a chroot, each one's exit status and wall time printed at the end. Whatever the two
# commands need beyond that they must install themselves, as the README says.
#   tools/fresh-debian.sh [--cache <file.tar>] [--keep <dir>]
#     --cache <file.tar>   the bare root (after git and ca-certificates) is read from this tarball when it exists,
#                          and written to it when it does not: later runs skip debootstrap and the first download.
#                          It must be a plain file of root's that root alone can write, not a symbolic link; its
#                          folder, and each folder above it, must be a folder of root's (not a link to one) that
#                          root alone can write (above it, a folder of root's with the sticky bit, as /var/tmp, will
#                          do). Missing folders are made.
#     --keep <dir>         make the root in <dir> and leave it there afterwards; by default it is made in a
#                          temporary folder and removed at the end. <dir> is made when missing; when it exists it
#                          must be empty, root's and writable by root alone (so a kept root, once emptied, or a
#                          mount point will do). The folders above it are held to the same rule as the cache's.
# Needs root (debootstrap, chroot, mounts); installs debootstrap on the host when it is missing. Reaches Debian's
# package mirror, the one of this host's apt sources (deb.debian.org when none is found). ORVALIS_JOBS is passed
# through (the build in the root is cold: no compiler cache). The exit status is 0 only when both commands ended
# with 0. tools/fresh-debian-selftest.sh tries the cache, the unpacking and the cleanup with stand-ins.
set -euo pipefail
usage() { sed -n '2,19p' "$0" >&2; exit 2; }
refuse() { echo "tools/fresh-debian.sh: $*" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "tools/fresh-debian.sh must run as root (debootstrap, chroot and mounts)" >&2; exit 2; }
# The mounts are made in a mount namespace of this script's own, none of whose mounts reach the host's (a bind
# mount of a shared /dev would otherwise pass the root's mounts under it on to the host's /dev), and which goes
# with them when the script ends.
if [[ -z "${FRESH_DEBIAN_OWN_MOUNTS:-}" ]]; then
  FRESH_DEBIAN_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi

# A path as given, made absolute, its "." and ".." parts taken away by name: no link on it is followed (one is
# refused on the way, below).
absolute() { realpath --no-symlinks --canonicalize-missing -- "$1"; }
owner_of() { # <path>: who owns it (a link itself, not what it points to), for the messages
  local name uid
  read -r name uid < <(stat -c '%U %u' -- "$1")
  if [[ $name == UNKNOWN ]]; then echo "uid $uid"; else echo "$name (uid $uid)"; fi
}
cache="" keep=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --cache) [[ $# -ge 2 && -n $2 ]] || usage; cache=$(absolute "$2"); shift 2 ;;
    --keep) [[ $# -ge 2 && -n $2 ]] || usage; keep=$(absolute "$2"); shift 2 ;;
    *) usage ;;
  esac
done

# The cache and the kept root are written, and read back, as root, and what they hold then runs as root: nobody else
# may put a file or a link in their place, or in the place of the cache's temporary file, or swap a folder on the way
# to them. So every folder from / down to them is taken as it is named, never through a link, and must be root's and
# writable by root alone (a write that an ACL grants another user shows as the group's write bit, and is refused with
# it). Above the cache's folder and above the kept root, a folder writable by all will do when it is root's and has
# the sticky bit (as /tmp and /var/tmp): nobody else may then rename or remove what root owns in it, so a folder of
# root's there stays as checked. The cache's folder and the kept root may not be such a one: there anybody could make
# the cache's name, or a link by that name, first. A missing folder is made (after the one above it was checked, and
# never through a link) and then checked as any other: another user who made it first is refused.
# <what, for the messages> <folder>: makes the folder, and those above it, where missing; refuses when somebody other
# than root could write on the way.
own_folder() {
  local what=$1 folder=$2 dir chain=() owner mode open
  dir=$folder
  while :; do
    chain=("$dir" "${chain[@]}")
    [[ $dir != / ]] || break
    dir=${dir%/*}
    dir=${dir:-/}
  done
  for dir in "${chain[@]}"; do
    [[ -e $dir || -L $dir ]] || mkdir -m 755 -- "$dir" 2>/dev/null || true
    if [[ -L $dir ]]; then
      refuse "refusing $what: $dir is a symbolic link (of $(owner_of "$dir")," \
        "to $(readlink -- "$dir")); links are not followed there: name the folder itself"
    fi
    [[ -d $dir ]] || refuse "refusing $what: $dir is not a folder"
    read -r owner mode < <(stat -c '%u %a' -- "$dir")
    [[ $owner -eq 0 ]] ||
      refuse "refusing $what: $dir belongs to $(owner_of "$dir"), not to root"
    open=$((8#$mode & 8#022))
    [[ $dir == "$folder" ]] || open=$((open && !(8#$mode & 8#1000)))
    [[ $open -eq 0 ]] || refuse "refusing $what: $dir may be written by others than root (mode $mode)"
  done
}
# The cache as found at its name, not through a link: a plain file of root's that root alone can write.
cache_stat() { stat -c '%d:%i %F, owner uid %u, mode %a' "$@"; }
check_cache_file() { # <what stat says of it>
  [[ $1 =~ ^[0-9]+:[0-9]+\ regular\ (empty\ )?file,\ owner\ uid\ 0,\ mode\ ([0-7]+)$ &&
    $((8#${BASH_REMATCH[2]} & 8#022)) -eq 0 ]] && return 0
  if [[ -L $cache ]]; then
    refuse "refusing the cache $cache: it is a symbolic link (of $(owner_of "$cache"), to" \
      "$(readlink -- "$cache")), not a plain file of root's; links are not followed there"
  fi
  refuse "refusing the cache $cache: it is not a plain file that root alone can write (${1#* })"
}
# Opens the cache for reading on the descriptor cache_fd, checked just before: the file at its name must be the file
# opened (a link put there meanwhile would open its target), and a plain file of root's that root alone can write.
cache_fd=""
open_cache() {
  local named opened
  named=$(cache_stat -- "$cache") || refuse "cannot read the cache $cache"
  check_cache_file "$named"
  exec {cache_fd}<"$cache"
  opened=$(cache_stat -L -- "/dev/fd/$cache_fd")
  [[ $opened == "$named" ]] || refuse "refusing the cache $cache: it was replaced while it was opened"
}
from_cache=0
if [[ -n "$cache" ]]; then
  [[ $cache != / ]] || usage
  cache_folder=${cache%/*}
  own_folder "the cache $cache" "${cache_folder:-/}"
  if [[ -e "$cache" || -L "$cache" ]]; then
    check_cache_file "$(cache_stat -- "$cache")"
    from_cache=1
  fi
fi
if [[ -n "$keep" ]]; then
  own_folder "to keep the root in $keep" "$keep"
  [[ -z $(ls -A -- "$keep") ]] ||
    refuse "refusing to keep the root in $keep: it is not empty (a root kept before? remove what it holds first)"
fi

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
commit=$(git -C "$repo" rev-parse HEAD)
if [[ -n $(git -C "$repo" status --porcelain --untracked-files=no) ]]; then
  echo "note: the checkout has uncommitted changes; the fresh machine gets commit ${commit:0:10} without them" >&2
fi
mirror=$(cat /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
  sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p; s/^deb \(http[^ ]*debian\) bookworm .*/\1/p' | head -n 1 || true)
mirror=${mirror:-http://deb.debian.org/debian}

if ! command -v debootstrap >/dev/null; then
  echo "Installing debootstrap on this host"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

if [[ -n "$keep" ]]; then
  root=$keep
else
  root=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-debian.XXXXXX")
fi
# Its real path: the mounts under it and the processes in it are found by it.
root=$(realpath -e "$root")
chmod 755 "$root"

# Where something is mounted at or under a folder, in this script's mount table, into the array "mounts", in the
# table's order (a mount after the one it sits on). The table writes a blank, a tab, a newline and a backslash in a
# path as \040, \011, \012 and \134; they are decoded here, so that a root whose path holds one is seen like any
# other.
mounts=()
mounts_under() { # <folder>
  local _id _parent _device _source point _rest
  mounts=()
  while read -r _id _parent _device _source point _rest; do
    printf -v point '%b' "${point//\\/\\0}"
    [[ "$point" != "$1" && "$point" != "$1"/* ]] || mounts+=("$point")
  done </proc/self/mountinfo
}
# Every process whose root is the root (a command and whatever it left running there, such as a daemon a test
# started), killed and waited for: the mounts cannot go while one of them still uses them. A process may end, or
# fork, between the look and the kill, so the look is repeated until it finds none (for ten seconds at most).
child=""
stop_processes() {
  local pid tries found
  if [[ -n "$child" ]]; then
    kill -KILL "$child" 2>/dev/null
    wait "$child" 2>/dev/null
  fi
  for ((tries = 0; tries < 100; ++tries)); do
    found=0
    for pid in /proc/[0-9]*; do
      if [[ "$pid/root" -ef "$root" ]]; then
        kill -KILL "${pid#/proc/}" 2>/dev/null
        found=1
      fi
    done
    ((found)) || return 0
    sleep 0.1
  done
  echo "processes are still running in $root" >&2
}
# Everything mounted at or under the root, the last mounted first; a busy mount is detached lazily (it leaves this
# script's table at once, and the kernel when its last user is gone).
unmount_all() {
  local i
  mounts_under "$root"
  for ((i = ${#mounts[@]} - 1; i >= 0; --i)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null ||
      echo "could not unmount ${mounts[i]}" >&2
  done
}
# At the end, whatever happened: the processes in the root, the mounts under it, then the root itself unless it is to
# be kept, removed only when nothing is mounted under it any more (on the same file system, a bind mount's source
# would otherwise go with it). A further Ctrl-C or TERM meanwhile is ignored: leaving halfway would leave the root,
# its mounts or a process in it behind.
log="" cache_tmp=""
cleanup() {
  local status=$?
  trap '' INT TERM HUP QUIT
  set +e
  rm -f "$log" "$cache_tmp"
  stop_processes
  unmount_all
  if [[ -z "$keep" ]]; then
    mounts_under "$root"
    if [[ ${#mounts[@]} -gt 0 ]]; then
      echo "something is still mounted under $root: it is left there" >&2
      printf '  %s\n' "${mounts[@]}" >&2
    else
      echo "== removing $root"
      rm -rf --one-file-system "$root"
    fi
  fi
  exit "$status"
}
on_signal() { trap '' INT TERM HUP QUIT; exit "$1"; }
trap cleanup EXIT
trap 'on_signal 129' HUP
trap 'on_signal 130' INT
trap 'on_signal 131' QUIT
trap 'on_signal 143' TERM

# A clean environment in the root, as a login shell of a new user (root) has it, plus ORVALIS_JOBS.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${ORVALIS_JOBS:+ORVALIS_JOBS=$ORVALIS_JOBS} "$@"
}
# The root's files are written from inside it, where a link, even to "/", stays in the root; a link in the file's
# place is replaced, not followed.
write_in_root() { # <file in the root>: writes standard input to it
  in_root sh -c 'rm -f "$1" && cat >"$1"' sh "$1"
}

# A cache is unpacked only when it is as this script writes it: members named "./" and below it, with no empty, "."
# or ".." part, none of them (nor a hard link's target) below a symbolic link of the archive. tar writes a member
# below a link through it, and a link to a folder of the host would put the member there. Prints the first member
# that breaks this, as tar lists it; nothing when none does.
member_outside() { # <tarball>
  LC_ALL=C tar --list --verbose --numeric-owner --quoting-style=c --file "$1" | LC_ALL=C awk '
    function quoted(s, start,    i, c) { # the C-quoted string that starts at s[start], its end in "end"
      for (i = start + 1; i <= length(s); ++i) {
        c = substr(s, i, 1)
        if (c == "\\") { ++i; continue }
        if (c == "\"") { end = i; return substr(s, start + 1, i - start - 1) }
      }
      end = 0
      return ""
    }
    function inside(name,    n, parts, i, path) {
      if (name == "./") return 1
      if (substr(name, 1, 2) != "./") return 0
      name = substr(name, 3)
      sub(/\/$/, "", name)
      n = split(name, parts, "/")
      path = "."
      for (i = 1; i <= n; ++i) {
        if (parts[i] == "" || parts[i] == "." || parts[i] == "..") return 0
        if (path in links) return 0
        path = path "/" parts[i]
      }
      return 1
    }
    bad != "" { next }
    {
      name = quoted($0, index($0, "\""))
      rest = substr($0, end + 1)
      if (end == 0 || !inside(name)) { bad = $0; next }
      if ($1 ~ /^h/ && (substr(rest, 1, 10) != " link to \"" || !inside(quoted(rest, 10)))) { bad = $0; next }
      if ($1 ~ /^l/) { sub(/\/$/, "", name); links[name] = 1 }
    }
    END { print bad }'
}

started=$(date +%s)
if ((from_cache)); then
  echo "== the bare root from $cache"
  # Read, both times, from the file opened and checked here, whatever is put at its name meanwhile.
  open_cache
  outside=$(member_outside "/dev/fd/$cache_fd") || refuse "cannot read the cache $cache"
  [[ -z "$outside" ]] || refuse "refusing the cache $cache: this member would not stay inside the root:" \
    "$outside"
  tar -xf "/dev/fd/$cache_fd" -C "$root"
  exec {cache_fd}<&-
else
  echo "== debootstrap --variant=minbase bookworm from $mirror"
  log=$(mktemp)
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 || { tail -n 20 "$log" >&2; exit 1; }
fi

# The mount points are made from outside the root, so no link may be on their way: one to a folder of the host would
# put the mount, and the folders made for it, there.
put_mount() { # <mount's arguments, the target last>: mounts it
  local target=${*: -1} path
  path=$target
  while [[ "$path" == "$root"/* ]]; do
    [[ ! -L "$path" ]] || refuse "$path is a symbolic link: refusing to make a mount point through it"
    path=$(dirname "$path")
  done
  mkdir -p "$target"
  mount "$@"
}
put_mount -t proc proc "$root/proc"
put_mount -t sysfs sysfs "$root/sys"
put_mount --bind /dev "$root/dev"
put_mount --bind /dev/pts "$root/dev/pts"
put_mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
write_in_root /etc/resolv.conf </etc/resolv.conf

if ((!from_cache)); then
  echo "== apt-get install git ca-certificates"
  in_root apt-get update -qq
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null
  in_root apt-get clean
  if [[ -n "$cache" ]]; then
    echo "== writing the bare root to $cache"
    # Made new (mktemp) in the checked folder, and renamed to the cache only once whole: the rename replaces
    # whatever is at its name, a link included, and follows none.
    cache_tmp=$(mktemp "${cache%/*}/.${cache##*/}.XXXXXX")
    tar -cf "$cache_tmp" -C "$root" --one-file-system --exclude=./proc --exclude=./sys --exclude=./dev/pts \
      --exclude=./dev/shm --exclude=./etc/resolv.conf .
    mv -T "$cache_tmp" "$cache"
    cache_tmp=""
  fi
fi
echo "== the root is ready after $(($(date +%s) - started)) s: $(in_root dpkg-query -W -f='.\n' | wc -l) packages"

# The clone: this checkout's current commit, in a folder open to every user (tests run the program as another
# user, who must reach it).
git -C "$repo" bundle create --quiet - HEAD | write_in_root /srv/orvalis.bundle
in_root git -c advice.detachedHead=false clone --quiet /srv/orvalis.bundle /srv/orvalis
in_root git -C /srv/orvalis checkout --quiet --detach "$commit"
in_root rm -f /srv/orvalis.bundle
in_root chmod 755 /srv/orvalis
echo "== cloned ${commit:0:10} into /srv/orvalis"

names=() statuses=() times=()
step() { # <name> <command...>: runs the command in the clone, in the root, and remembers its status and time
  local name=$1 begin status=0
  shift
  echo "== $name"
  begin=$(date +%s)
  # In the background, so that a signal to this script ends it (and the trap cleans up) at once.
  in_root bash -c 'cd /srv/orvalis && "$@"' _ "$@" </dev/null &
  child=$!
  wait "$child" || status=$?
  child=""
  names+=("$name") statuses+=("$status") times+=("$(($(date +%s) - begin))")
  echo "== $name: exit status $status after $(($(date +%s) - begin)) s"
}
step ./test ./test
# No display in the root: ./run runs headless, in its QC mode on the bundled example.
step ./run ./run

echo "== summary (Debian 12 minbase + git, ca-certificates; commit ${commit:0:10}; ORVALIS_JOBS=${ORVALIS_JOBS:-all cores})"
overall=0
for i in "${!names[@]}"; do
  printf '  %-8s exit status %3d   wall %4d min %02d s\n' "${names[i]}" "${statuses[i]}" $((times[i] / 60)) $((times[i] % 60))
  [[ ${statuses[i]} -eq 0 ]] || overall=1
done
exit "$overall"
