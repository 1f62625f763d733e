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

# A layout stopped by SIGTERM inside its keys: the key in hand is finished, the port goes back.
begin sigterm_toml
tq780-vm-sig default 15 $T program /vmtest/cases/layout.toml >/tmp/out 2>&1 &
pid=$!
ctl at 60
kill -TERM $pid
wait $pid
finish $?

# Killed mid-transfer (nothing can be caught): the port's watcher gives it back to atkbd at
# once, and the next run finds nothing left behind.
begin sigkill_tq780
$T program /data/TQ780.KEY >/tmp/out 2>&1 &
pid=$!
ctl at 200
start=$(now_up)
kill -KILL $pid
wait $pid
status=$?
back_on_atkbd "$start"
finish $status
run after_sigkill_tq780 answer root $T set buzzer on

# The console killed inside a setting's transfer: its keyboard goes silent, so the setting's
# first byte is still being tried when the kill comes; it answers again for atkbd.
begin sigkill_console
stty -F /dev/ttyS6 -hupcl clocal 115200
TQ780_LINK=serio:$TEST TERM=linux LINES=25 COLUMNS=80 tq780-02 </dev/ttyS6 >/dev/ttyS6 2>/tmp/out &
pid=$!
ctl console_start
note "console $CTL_REPLY"
[ "$CTL_REPLY" = no_screen ] || ctl at $((CTL_REPLY + 3))
ctl mode answer
start=$(now_up)
kill -KILL $pid
wait $pid
status=$?
back_on_atkbd "$start"
finish $status
run after_sigkill_console answer root $T set buzzer on
