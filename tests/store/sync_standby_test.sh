#!/usr/bin/env bash
# The standby set up as the README says (streaming replication, synchronous_standby_names,
# synchronous_commit = on): the primary dies while posts are being stored, the standby is
# promoted, and every post the primary acknowledged is on the new primary.
# Two private clusters on 127.0.0.1, removed at the end whatever happens.
set -euo pipefail

bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "PostgreSQL server programs not found (install the postgresql package)" >&2
    exit 1
fi

owner=""
if [ "$(id -u)" -eq 0 ]; then
    owner="quillcase-test"
    if ! id "$owner" >/dev/null 2>&1; then
        useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$owner" 2>/dev/null ||
            id "$owner" >/dev/null
    fi
fi
as_owner() {
    if [ -n "$owner" ]; then
        runuser -u "$owner" -- "$@"
    else
        "$@"
    fi
}

work="$(mktemp -d /tmp/quillcase-standby.XXXXXX)"
[ -n "$owner" ] && chown "$owner" "$work"
chmod 700 "$work"
cleanup() {
    for db in primary standby; do
        [ -d "$work/$db" ] && as_owner "$bindir/pg_ctl" -D "$work/$db" -m immediate -w stop >/dev/null 2>&1 || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1]); s.close()'
}
primary_port="$(free_port)"
standby_port="$(free_port)"
sql() { # port, statement
    "$bindir/psql" -X -q -A -t -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$1" -U postgres -d postgres -c "$2"
}

# The primary; once its standby runs, the standby named standby1 must confirm every commit
# (the README's settings; set before the standby exists, every commit would wait for it).
as_owner "$bindir/initdb" -D "$work/primary" -U postgres -E UTF8 --locale=C --auth=trust --no-sync >"$work/initdb.log" 2>&1 ||
    { cat "$work/initdb.log" >&2; exit 1; }
cat >>"$work/primary/postgresql.conf" <<EOF
listen_addresses = '127.0.0.1'
port = $primary_port
unix_socket_directories = '$work'
synchronous_commit = on
wal_level = replica
fsync = off
EOF
as_owner "$bindir/pg_ctl" -D "$work/primary" -l "$work/primary.log" -w -t 60 start >/dev/null
sql "$primary_port" "CREATE TABLE posts (n integer PRIMARY KEY)"

# The standby, from a base backup, naming itself standby1 to the primary.
as_owner "$bindir/pg_basebackup" -h 127.0.0.1 -p "$primary_port" -U postgres -D "$work/standby" -R -X stream
cat >>"$work/standby/postgresql.conf" <<EOF
port = $standby_port
cluster_name = 'standby1'
EOF
as_owner "$bindir/pg_ctl" -D "$work/standby" -l "$work/standby.log" -w -t 60 start >/dev/null
sql "$primary_port" "ALTER SYSTEM SET synchronous_standby_names = 'FIRST 1 (standby1)'"
sql "$primary_port" "SELECT pg_reload_conf()" >/dev/null
for _ in $(seq 1 100); do
    [ "$(sql "$primary_port" "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'")" = 1 ] && break
    sleep 0.1
done
[ "$(sql "$primary_port" "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'")" = 1 ] ||
    { echo "the standby never became synchronous" >&2; exit 1; }

# Posts, each acknowledged or not; the primary is killed while they go on, then the standby
# is promoted.
: >"$work/acknowledged"
(
    for n in $(seq 1 100000); do
        if sql "$primary_port" "INSERT INTO posts VALUES ($n)" >/dev/null 2>&1; then
            echo "$n" >>"$work/acknowledged"
        else
            break
        fi
    done
) &
poster=$!
for _ in $(seq 1 100); do
    [ "$(wc -l <"$work/acknowledged")" -ge 20 ] && break
    sleep 0.05
done
as_owner "$bindir/pg_ctl" -D "$work/primary" -m immediate -w stop >/dev/null
wait "$poster" || true
as_owner "$bindir/pg_ctl" -D "$work/standby" -w -t 60 promote >/dev/null

acknowledged="$(wc -l <"$work/acknowledged")"
present="$(sql "$standby_port" "SELECT count(*) FROM posts WHERE n IN ($(paste -sd, "$work/acknowledged"))")"
echo "acknowledged posts: $acknowledged, on the new primary: $present"
if [ "$acknowledged" -lt 20 ] || [ "$present" != "$acknowledged" ]; then
    echo "acknowledged posts lost at the promotion: $((acknowledged - present))" >&2
    exit 1
fi
