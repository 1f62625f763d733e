#!/bin/sh
# station_unit_test.sh UNIT: the station's unit as systemd reads it, for the instance
# shop.toml: no error (systemd-analyze verify) and an exposure of at most 3.0 (systemd-analyze
# security), with the misc devices (the raw port's among them) the only ones it may open.
set -eu
[ $# -eq 1 ] || { echo "usage: station_unit_test.sh UNIT" >&2; exit 2; }
unit=$(readlink -f "$1")
command -v systemd-analyze >/dev/null || { echo "systemd-analyze is not installed"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# The instance's own file, as systemctl would make it of the template; the program named in
# ExecStart must exist for verify, so it is one that does.
sed 's#^ExecStart=/usr/bin/tq780 #ExecStart=/bin/true #' "$unit" >"$tmp/tq780-station@shop.toml.service"
cd "$tmp"
if ! systemd-analyze verify --man=no "$tmp/tq780-station@shop.toml.service" >verify.log 2>&1 ||
  [ -s verify.log ]; then
  cat verify.log
  echo "station_unit_test: systemd-analyze verify found faults"
  exit 1
fi
systemd-analyze security --offline=yes --threshold=30 \
  "$tmp/tq780-station@shop.toml.service" >security.log 2>&1 || {
  cat security.log
  echo "station_unit_test: exposure above 3.0"
  exit 1
}
grep -q '^DevicePolicy=closed$' "$unit" || { echo "station_unit_test: devices not closed"; exit 1; }
[ "$(grep '^DeviceAllow=' "$unit")" = "DeviceAllow=char-misc rw" ] ||
  { echo "station_unit_test: devices other than the misc ones allowed"; exit 1; }
tail -1 security.log
