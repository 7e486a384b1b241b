#!/usr/bin/env bash
# The store file as any SQLite tool sees it: exactly four tables, and the
# settings row written by set_settings in its compact form.
set -euo pipefail
probe="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

"$probe" "$dir/data" >/dev/null
db="$dir/data/tavrel.db"

tables="$(sqlite3 "$db" "select group_concat(name, ' ') from (select name from sqlite_master where type = 'table' order by name)")"
expected_tables="bindings games overlay_state settings"
if [ "$tables" != "$expected_tables" ]; then
  echo "tables: got '$tables', want '$expected_tables'" >&2
  exit 1
fi

value="$(sqlite3 "$db" "select value from settings where key = 'settings'")"
expected_value='{"toggleHotkey":"Alt+N","lockHotkey":"Alt+L","autoShow":false,"handsFree":{"scrollDown":"","scrollUp":"","tickNext":"","untickLast":"","counterUp":"","counterDown":"","nextNote":"","previousNote":""}}'
if [ "$value" != "$expected_value" ]; then
  echo "settings row: got '$value', want '$expected_value'" >&2
  exit 1
fi

mode="$(sqlite3 "$db" "pragma journal_mode")"
if [ "$mode" != "wal" ]; then
  echo "journal mode: got '$mode', want 'wal'" >&2
  exit 1
fi
echo "store file checked: $tables; $value"
