# Downloads on the test port, whose keyboard (on the host) accepts every byte, or is silent,
# refusing or slow.
. /vmtest/lib.sh
T="tq780 --link serio:$TEST"

run keymap answer root $T program /data/TQ780.KEY
run toml answer root $T program /vmtest/cases/layout.toml
run keyboard_type answer root $T type us
run manufacture answer root $T manufacture --position-codes /vmtest/cases/positions.txt
run reset answer root $T reset

run silent silent root $T set buzzer on
run after_silent answer root $T set buzzer on
run refusing refusing root $T set buzzer on
run after_refusing answer root $T set buzzer on
run slow slow root $T set buzzer on

# A key table of the tool (.bin), made from the key map.
begin key_table
tq780 convert /data/TQ780.KEY /tmp/table.bin >/tmp/out 2>&1 && as root $T program /tmp/table.bin
finish $?

# Station mode: the keyboard is taken as plugged in when it sends AA. It is sent once the
# program holds the port and sleeps waiting for it; the end of the input ends the run.
begin station
rm -f /tmp/in && mkfifo /tmp/in
exec 4<>/tmp/in
$T program /data/TQ780.KEY --repeat </tmp/in 4>&- >/tmp/out 2>&1 &
pid=$!
waiting() { ls -l /proc/$pid/fd 2>/dev/null | grep -q serio_raw && grep -q poll /proc/$pid/wchan; }
i=0
until waiting || [ $i -ge 1200 ]; do usleep 50000; i=$((i + 1)); done
ctl plug
ctl at 1690
exec 4>&-
wait $pid
finish $?

# A keyboard checked key by key: its bytes read through serio_raw while the port is borrowed.
# Key 9 (asked first: it lies in the second row) sends key 5's codes, key 5 what the layout
# has; each is sent once the program has asked for it. The end of the input would end the check: the FIFO stays open.
begin verify
printf '%s\n' 'format = "tq780-layout 1"' '[[key]]' 'number = 5' 'label = "Tax"' \
  'codes = "32 F0 32"' '[[key]]' 'number = 9' 'codes = "1C F0 1C"' >/tmp/verify.toml
rm -f /tmp/in && mkfifo /tmp/in
exec 4<>/tmp/in
# A gap long enough that a guest stalled under emulation never splits one key's bytes.
$T verify /tmp/verify.toml --timeout 60 --quiet-gap 3000 </tmp/in 4>&- >/tmp/out 2>&1 &
pid=$!
asked() {
  i=0
  until grep -qx "$1" /tmp/out || [ $i -ge 1200 ]; do usleep 50000; i=$((i + 1)); done
}
asked "press key 9"
ctl keys 32 F0 32
asked "press key 5 (Tax)"
ctl keys 32 F0 32
wait $pid
status=$?
exec 4>&-
finish $status

# The console on a terminal (the VM's serial line ttyS6): key configuration, buzzer on.
begin console_buzzer
stty -F /dev/ttyS6 -hupcl clocal 115200
TQ780_LINK=serio:$TEST TERM=linux LINES=25 COLUMNS=80 tq780-02 </dev/ttyS6 >/dev/ttyS6 2>/tmp/out &
pid=$!
ctl console
note "console $CTL_REPLY"
[ "$CTL_REPLY" = no_screen ] && kill $pid
wait $pid
finish $?

# The keyboard resets inside a key's packet (its power dipped): the download must not end in
# success over the broken packet.
begin reset_mid_packet
ctl reset_in 41
as root $T program /data/TQ780.KEY
finish $?
