#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the server's tests.
#   pg_cluster.sh start STATE   initdb into a new folder under /tmp, serve it on
#                               a Unix socket in that folder (no TCP), and write
#                               STATE/url (a libpq URI of its postgres database)
#   pg_cluster.sh stop STATE    stop it and remove the folder
# When the cluster cannot start, STATE/error says why and the tests on
# PostgreSQL fail with that text; the SQLite tests still run.
# Run as root (CI), the cluster runs as the unprivileged user nobody.
set -uo pipefail
command=${1:?start or stop}
state=${2:?state folder}
mkdir -p "$state"

bindir=""
if command -v initdb >/dev/null && command -v pg_ctl >/dev/null; then
  bindir=$(dirname "$(command -v initdb)")
else
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    if [[ -x $d/initdb && -x $d/pg_ctl ]]; then bindir=$d; break; fi
  done
fi
as_owner=()
if [[ $(id -u) == 0 ]]; then as_owner=(runuser -u nobody --); fi

case $command in
start)
  rm -f "$state/url" "$state/error" "$state/folder"
  fail() {
    echo "$1" >"$state/error"
    echo "pg_cluster: $1" >&2
    exit 0
  }
  [[ -n $bindir ]] || fail "PostgreSQL's initdb and pg_ctl were not found: install the Debian package postgresql (scripts/bootstrap does)"
  folder=$(mktemp -d /tmp/kintrail-pg.XXXXXX)
  echo "$folder" >"$state/folder"
  chmod 755 "$folder"
  if [[ ${#as_owner[@]} -gt 0 ]]; then chown nobody "$folder"; fi
  "${as_owner[@]}" "$bindir/initdb" -D "$folder/data" -U kintrail -A trust -E UTF8 --locale=C --no-sync \
    >"$folder/initdb.log" 2>&1 || fail "initdb failed: $(tail -5 "$folder/initdb.log")"
  # Durability is of no use to a cluster thrown away after the tests.
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-k $folder -c listen_addresses= -c max_connections=300 -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >"$folder/pg_ctl.log" 2>&1 || fail "pg_ctl start failed: $(tail -5 "$folder/server.log" 2>/dev/null)"
  echo "postgresql:///postgres?host=$folder&user=kintrail" >"$state/url"
  echo "pg_cluster: PostgreSQL from $bindir serving on $folder"
  ;;
stop)
  folder=$(cat "$state/folder" 2>/dev/null) || exit 0
  if [[ -n $bindir && -d $folder/data ]]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$folder/data" -m immediate -w stop >/dev/null 2>&1
  fi
  case $folder in /tmp/kintrail-pg.*) rm -rf "$folder" ;; esac
  rm -f "$state/url" "$state/error" "$state/folder"
  ;;
*)
  echo "usage: pg_cluster.sh start|stop STATE" >&2
  exit 2
  ;;
esac
