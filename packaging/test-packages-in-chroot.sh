#!/usr/bin/env bash
# Installs the Kintrail Debian packages in a bare Debian 12 (bookworm) chroot,
# starts the server by hand as its own user (no systemd in a chroot: the
# unit's ExecStart command), logs in with the packaged vesk-cli, shares a
# GEDCOM file and finds it by a search, reinstalls the server over itself,
# then removes and purges both packages and checks that nothing is left.
# Run by hand, as root, not in CI:
#
#   cmake --build build --target package          # build/kintrail*_amd64.deb
#   packaging/test-packages-in-chroot.sh [BUILD_DIR]
#
# The debootstrapped base and apt's downloads are cached under
# $KINTRAIL_CHROOT_CACHE (default /work/chroot-cache); each run works on a
# fresh copy of the base. The server runs in a network namespace of its own,
# so its port cannot meet another server on the machine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cache=${KINTRAIL_CHROOT_CACHE:-/work/chroot-cache}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
base=$cache/bookworm-base
work=$cache/bookworm-test
gedcom=${KINTRAIL_TEST_GEDCOM:-$root/../shared/testdata/gedcom/kennedy.ged}

say() { echo "chroot-test: $*"; }
fail() { echo "chroot-test: FAILED: $*" >&2; exit 1; }

[[ $(id -u) -eq 0 ]] || fail "run as root (debootstrap, chroot, mounts)"
command -v debootstrap >/dev/null || fail "needs debootstrap (apt-get install debootstrap)"
shopt -s nullglob
client_deb=("$build"/kintrail_*.deb)
server_deb=("$build"/kintrail-server_*.deb)
shopt -u nullglob
((${#client_deb[@]} == 1 && ${#server_deb[@]} == 1)) ||
  fail "expected one kintrail_*.deb and one kintrail-server_*.deb in $build (cmake --build build --target package)"
[[ -f $gedcom ]] || fail "no GEDCOM file to share at $gedcom"

# 1. The bare base system, once.
mkdir -p "$cache/apt-archives/partial"
if [[ ! -x $base/bin/bash ]]; then
  say "debootstrap bookworm (minbase) into $base"
  rm -rf "$base.tmp"
  debootstrap --variant=minbase bookworm "$base.tmp" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    fail "debootstrap failed, see $cache/debootstrap.log"
  mv "$base.tmp" "$base"
fi

# 2. A fresh copy with the same archive areas as the build machine.
say "fresh chroot in $work"
mounts=()
cleanup() {
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
# A run that was killed may have left its mounts: never delete through them.
awk -v w="$work/" 'index($2, w) == 1 {print $2}' /proc/mounts | sort -r | xargs -r -n1 umount -l
awk -v w="$work/" 'index($2, w) == 1 {found = 1} END {exit !found}' /proc/mounts && fail "mounts left under $work"
rm -rf --one-file-system "$work"
cp -a "$base" "$work"
cat >"$work/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
cp /etc/resolv.conf "$work/etc/resolv.conf"
bind() { mkdir -p "$2"; mount --bind "$1" "$2"; mounts+=("$2"); }
mount -t proc proc "$work/proc"; mounts+=("$work/proc")
bind /dev "$work/dev"
bind /dev/pts "$work/dev/pts"
bind "$cache/apt-archives" "$work/var/cache/apt/archives"
mkdir -p "$work/tmp/kintrail"
cp "${client_deb[0]}" "${server_deb[0]}" "$gedcom" "$work/tmp/kintrail/"
in_chroot() { chroot "$work" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
  DEBIAN_FRONTEND=noninteractive "$@"; }

# 3. Install both packages the way a user would.
say "apt-get install ./$(basename "${client_deb[0]}") ./$(basename "${server_deb[0]}")"
in_chroot apt-get update -qq >/dev/null
start=$(date +%s)
in_chroot sh -c "cd /tmp/kintrail && apt-get install -y -q --no-install-recommends ./*.deb" \
  >"$cache/install.log" 2>&1 || { tail -30 "$cache/install.log"; fail "apt-get install failed"; }
say "installed in $(($(date +%s) - start)) s ($(grep -c '^Setting up' "$cache/install.log") packages set up)"

# 4. What the packages put in place.
for program in vesk vesk-cli ktviewer winnow bngt32 kintrail-server; do
  [[ -x $work/usr/bin/$program ]] || fail "/usr/bin/$program is missing"
done
missing=$(in_chroot sh -c 'for f in /usr/bin/vesk* /usr/bin/ktviewer /usr/bin/winnow /usr/bin/bngt32 \
  /usr/bin/kintrail-server /usr/lib/kintrail/*.so.* /usr/lib/kintrail-server/*.so.*; do ldd "$f" | sed "s|^|$f: |"; done' |
  grep 'not found' || true)
[[ -z $missing ]] || fail "unresolved libraries: $missing"
for file in share/kintrail/images/WORLD.jpg share/kintrail/images/sendrequest.jpg share/kintrail/en/shared.html \
  share/kintrail/logo.jpg share/kintrail-server/cities500.txt share/mime/packages/kintrail-gedcom.xml \
  share/applications/ktviewer.desktop share/applications/kintrail-vesk.desktop \
  share/icons/hicolor/48x48/apps/ktviewer.png share/icons/hicolor/256x256/apps/kintrail.png; do
  [[ -s $work/usr/$file ]] || fail "/usr/$file is missing"
done
in_chroot getent passwd kintrail-server >/dev/null || fail "no system user kintrail-server"
owner=$(in_chroot stat -c '%U %a' /var/lib/kintrail-server)
[[ $owner == "kintrail-server 750" ]] || fail "/var/lib/kintrail-server is '$owner', not 'kintrail-server 750'"
unit=$(ls "$work"/lib/systemd/system/kintrail-server.service "$work"/usr/lib/systemd/system/kintrail-server.service \
  2>/dev/null | head -1)
[[ -n $unit ]] || fail "no kintrail-server.service unit"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[[ -L $work/etc/systemd/system/multi-user.target.wants/kintrail-server.service ]] ||
  fail "the unit was not enabled"
say "libraries resolve, files and user in place; the unit runs: $exec_start"

# 5. The server by hand as its user, the client against it, in a network
# namespace of their own.
cat >"$work/tmp/kintrail/check.sh" <<EOF
#!/bin/bash
set -euo pipefail
cd /var/lib/kintrail-server
runuser -u kintrail-server -- $exec_start >/tmp/kintrail/server.log 2>&1 &
server=\$!
trap 'kill \$server 2>/dev/null; wait \$server 2>/dev/null || true' EXIT
started=\$(date +%s)
for _ in \$(seq 600); do
  kill -0 \$server 2>/dev/null || { cat /tmp/kintrail/server.log; echo "the server ended"; exit 1; }
  (exec 3<>/dev/tcp/127.0.0.1/8080) 2>/dev/null && break
  sleep 0.2
done
echo "server answers after \$((\$(date +%s) - started)) s: \$(grep -h 'Loaded' /tmp/kintrail/server.log || true)"
echo secret-ann | runuser -u kintrail-server -- /usr/bin/kintrail-server --db /var/lib/kintrail-server/kintrail.db \
  user add ann --password-stdin --town Boston --country US
cd /root
(umask 077; printf '<?xml version="1.0" encoding="iso-8859-1"?>\n<veskconfiguration><account><login>ann</login><password>secret-ann</password></account><server>http://127.0.0.1:8080</server></veskconfiguration>\n' >ann.xml)
vesk-cli config=ann.xml login
vesk-cli config=ann.xml share /tmp/kintrail/$(basename "$gedcom")
vesk-cli config=ann.xml update
vesk-cli config=ann.xml search Kennedy | tee /tmp/kintrail/search.txt
grep -q '^ann' /tmp/kintrail/search.txt || { echo "the search does not find ann's file"; exit 1; }
# Without config=, the installed client keeps its configuration in the XDG
# data folder (root could write into /usr/bin, but must not).
vesk-cli share /tmp/kintrail/$(basename "$gedcom") >/dev/null
test -s /root/.local/share/kintrail/config.xml || { echo "no config.xml under ~/.local/share/kintrail"; exit 1; }
echo "vesk-cli keeps its configuration in ~/.local/share/kintrail"
# The viewer starts on the file, offscreen, and is still running after 5 s.
QT_QPA_PLATFORM=offscreen timeout 5 ktviewer /tmp/kintrail/$(basename "$gedcom") >/tmp/kintrail/viewer.log 2>&1 &&
  { echo "ktviewer ended early"; cat /tmp/kintrail/viewer.log; exit 1; } || [ \$? -eq 124 ] ||
  { echo "ktviewer failed"; cat /tmp/kintrail/viewer.log; exit 1; }
echo "ktviewer runs"
# So does the client (Qt WebEngine without its sandbox, as root).
QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 timeout 10 vesk >/tmp/kintrail/vesk.log 2>&1 &&
  { echo "vesk ended early"; cat /tmp/kintrail/vesk.log; exit 1; } || [ \$? -eq 124 ] ||
  { echo "vesk failed"; cat /tmp/kintrail/vesk.log; exit 1; }
echo "vesk runs"
EOF
chmod +x "$work/tmp/kintrail/check.sh"
say "server by hand as kintrail-server, vesk-cli login, share, update and search"
unshare --net -- sh -c "ip link set lo up && chroot '$work' /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
  HOME=/root LANG=C.UTF-8 /tmp/kintrail/check.sh" 2>&1 | sed 's/^/    /' || fail "the server and client check failed"
[[ -s $work/var/lib/kintrail-server/kintrail.db ]] || fail "no database in /var/lib/kintrail-server"
[[ $(in_chroot stat -c %U /var/lib/kintrail-server/kintrail.db) == kintrail-server ]] ||
  fail "the database does not belong to kintrail-server"
db_size=$(in_chroot stat -c %s /var/lib/kintrail-server/kintrail.db)
# An installed client writes its data under the XDG folder, never beside itself.
stray=$(find "$work/usr/bin" "$work/usr/share/kintrail" -newer "$work/tmp/kintrail/check.sh" -type f)
[[ -z $stray ]] || fail "files written into the install: $stray"

# 6. Installed again over itself (an upgrade's path through the scripts),
# the user and the database stay as they are.
in_chroot sh -c "cd /tmp/kintrail && apt-get install -y -q --reinstall ./$(basename "${server_deb[0]}")" \
  >"$cache/reinstall.log" 2>&1 || { tail -20 "$cache/reinstall.log"; fail "reinstalling the server failed"; }
[[ $(in_chroot stat -c '%U %s' /var/lib/kintrail-server/kintrail.db) == "kintrail-server $db_size" ]] ||
  fail "the database changed on reinstall"
say "reinstalled over itself, database kept"

# 7. Remove keeps the data, purge takes the data and the user away.
in_chroot apt-get remove -y -q kintrail kintrail-server >"$cache/remove.log" 2>&1 || fail "apt-get remove failed"
[[ ! -e $work/usr/bin/vesk && ! -e $work/usr/bin/kintrail-server ]] || fail "programs left after remove"
[[ -d $work/var/lib/kintrail-server ]] || fail "remove took the database away (only purge should)"
in_chroot apt-get purge -y -q kintrail kintrail-server >"$cache/purge.log" 2>&1 || fail "apt-get purge failed"
[[ ! -e $work/var/lib/kintrail-server ]] || fail "/var/lib/kintrail-server left after purge"
! in_chroot getent passwd kintrail-server >/dev/null || fail "user kintrail-server left after purge"
left=$(cd "$work" && find usr etc var lib -xdev -name '*kintrail*' 2>/dev/null | grep -v '^var/cache/apt' || true)
[[ -z $left ]] || fail "files left after purge: $left"
say "removed and purged cleanly"
say "PASSED"
