# Programs ended by a signal at a known frame, and two programs at once, on the test port.
. /vmtest/lib.sh
T="tq780 --link serio:$TEST"

# signal_case NAME default|ignore SIGNO: a key map download sent SIGNO at its 200th byte.
signal_case() {
  begin "$1"
  tq780-vm-sig "$2" "$3" $T program /data/TQ780.KEY >/tmp/out 2>&1 &
  pid=$!
  ctl at 200
  kill -s "$3" $pid
  wait $pid
  finish $?
}
signal_case sigterm default 15
signal_case sigint default 2
signal_case sighup default 1
signal_case sigint_ignored ignore 2

# A second program while the first holds the port: the first is stopped at a known frame, so
# the second meets it however slow the machine is.
begin two_at_once
$T program /data/TQ780.KEY >/tmp/out 2>&1 &
pid=$!
ctl at 200
kill -STOP $pid
$T set buzzer on >/tmp/second 2>&1
note "second status $?"
sed 's/^/second /' /tmp/second >>/tmp/more
note "first pid $pid"
kill -CONT $pid
wait $pid
finish $?
