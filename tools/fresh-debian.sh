#!/usr/bin/env bash
# Runs ./test and a headless ./run as a new user would, on a bare Debian 12: a minimal root made with debootstrap
# (bookworm, variant minbase) that gets only git and ca-certificates, a clone of this checkout's current commit in
# it, and then both commands in a chroot, each one's exit status and wall time printed at the end. Whatever the two
# commands need beyond that they must install themselves, as the README says.
#   tools/fresh-debian.sh [--cache <file.tar>] [--keep <dir>]
#     --cache <file.tar>   the bare root (after git and ca-certificates) is read from this tarball when it exists,
#                          and written to it when it does not: later runs skip debootstrap and the first download
#     --keep <dir>         make the root in <dir> (empty or missing) and leave it there afterwards; by default it
#                          is made in a temporary folder and removed at the end
# Needs root (debootstrap, chroot, mounts); installs debootstrap on the host when it is missing. Reaches Debian's
# package mirror, the one of this host's apt sources (deb.debian.org when none is found). ORVALIS_JOBS is passed
# through (the build in the root is cold: no compiler cache). The exit status is 0 only when both commands ended
# with 0.
set -euo pipefail
usage() { sed -n '2,14p' "$0" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "tools/fresh-debian.sh must run as root (debootstrap, chroot and mounts)" >&2; exit 2; }
# The mounts are made in a mount namespace of this script's own, none of whose mounts reach the host's (a bind
# mount of a shared /dev would otherwise pass the root's mounts under it on to the host's /dev), and which goes
# with them when the script ends.
if [[ -z "${FRESH_DEBIAN_OWN_MOUNTS:-}" ]]; then
  FRESH_DEBIAN_OWN_MOUNTS=1 exec unshare --mount --propagation private "$0" "$@"
fi

cache="" keep=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --cache) [[ $# -ge 2 ]] || usage; cache=$(realpath -m "$2"); shift 2 ;;
    --keep) [[ $# -ge 2 ]] || usage; keep=$(realpath -m "$2"); shift 2 ;;
    *) usage ;;
  esac
done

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
  mkdir -p "$keep"
  [[ -z $(ls -A "$keep") ]] || { echo "$keep is not empty" >&2; exit 2; }
  root=$keep
else
  root=$(mktemp -d "${TMPDIR:-/var/tmp}/fresh-debian.XXXXXX")
fi
chmod 755 "$root"

# At the end, whatever happened: the processes still running in the root (a daemon a test started), the mounts
# under it (deepest first), then the root itself unless it is to be kept.
mounted=() log=""
cleanup() {
  local status=$? pid target i
  [[ -z "$log" ]] || rm -f "$log"
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [[ $(readlink "/proc/$pid/root" 2>/dev/null) == "$root" ]] && kill -KILL "$pid" 2>/dev/null
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do
    target=${mounted[i]}
    umount "$target" 2>/dev/null || umount -l "$target" 2>/dev/null || echo "could not unmount $target" >&2
  done
  if [[ -z "$keep" ]]; then
    if findmnt -rn -o TARGET | grep -q "^$root/"; then
      echo "something is still mounted under $root: it is left there" >&2
    else
      echo "== removing $root"
      rm -rf --one-file-system "$root"
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

started=$(date +%s)
if [[ -n "$cache" && -f "$cache" ]]; then
  echo "== the bare root from $cache"
  tar -xf "$cache" -C "$root"
else
  echo "== debootstrap --variant=minbase bookworm from $mirror"
  log=$(mktemp)
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 || { tail -n 20 "$log" >&2; exit 1; }
fi

put_mount() { # <mount's arguments, the target last>: mounts it and remembers it for the end
  local target=${*: -1}
  mkdir -p "$target"
  mount "$@"
  mounted+=("$target")
}
put_mount -t proc proc "$root/proc"
put_mount -t sysfs sysfs "$root/sys"
put_mount --bind /dev "$root/dev"
put_mount --bind /dev/pts "$root/dev/pts"
put_mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
cp /etc/resolv.conf "$root/etc/resolv.conf"

# A clean environment in the root, as a login shell of a new user (root) has it, plus ORVALIS_JOBS.
in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 TERM="${TERM:-dumb}" ${ORVALIS_JOBS:+ORVALIS_JOBS=$ORVALIS_JOBS} "$@"
}
if [[ -z "$cache" || ! -f "$cache" ]]; then
  echo "== apt-get install git ca-certificates"
  in_root apt-get update -qq
  in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends git ca-certificates >/dev/null
  in_root apt-get clean
  if [[ -n "$cache" ]]; then
    echo "== writing the bare root to $cache"
    mkdir -p "$(dirname "$cache")"
    tar -cf "$cache.tmp" -C "$root" --one-file-system --exclude=./proc --exclude=./sys --exclude=./dev/pts \
      --exclude=./dev/shm --exclude=./etc/resolv.conf .
    mv "$cache.tmp" "$cache"
  fi
fi
echo "== the root is ready after $(($(date +%s) - started)) s: $(in_root dpkg-query -W -f='.\n' | wc -l) packages"

# The clone: this checkout's current commit, in a folder open to every user (tests run the program as another
# user, who must reach it).
bundle=$root/srv/orvalis.bundle
git -C "$repo" bundle create --quiet "$bundle" HEAD
in_root git -c advice.detachedHead=false clone --quiet /srv/orvalis.bundle /srv/orvalis
in_root git -C /srv/orvalis checkout --quiet --detach "$commit"
rm -f "$bundle"
chmod 755 "$root/srv/orvalis"
echo "== cloned ${commit:0:10} into /srv/orvalis"

names=() statuses=() times=()
step() { # <name> <command...>: runs the command in the clone, in the root, and remembers its status and time
  local name=$1 begin status=0
  shift
  echo "== $name"
  begin=$(date +%s)
  # In the background, so that a signal to this script ends it (and the trap cleans up) at once.
  in_root bash -c 'cd /srv/orvalis && "$@"' _ "$@" </dev/null &
  wait $! || status=$?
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
