# What the case scripts share. A case prints, between "@@case NAME" and "@@end NAME", its exit
# status, the driver of each port, the link trace and the program's output; the host judges it.
export TQ780_TRACE=/tmp/trace
cd /data

exec 3<>/dev/ttyS5
# One command to the test port's keyboard and its answer (a handshake, never a sleep).
ctl() { echo "$*" >&3; read -r CTL_REPLY <&3; }

port_of() {
  for d in /sys/bus/serio/devices/*; do
    [ "$(cat "$d/description")" = "$1" ] && { echo "${d##*/}"; return; }
  done
}
KBD=$(port_of "i8042 KBD port")
AUX=$(port_of "i8042 AUX port")
TEST=$(port_of "TQ780 test KBD port")
SERIAL=$(port_of "TQ780 test serial port")
echo "@@ports kbd=$KBD aux=$AUX test=$TEST serial=$SERIAL"

driver() { d=$(readlink /sys/bus/serio/devices/$1/driver); echo "${d##*/}"; }

# begin NAME [MODE]: a new case; the test port's keyboard starts a new byte log in MODE.
begin() {
  CASE=$1
  ctl case "$1" "${2:-answer}"
  rm -f /tmp/trace /tmp/out /tmp/more
  echo "@@case $CASE"
}

# finish STATUS: what the case left behind.
finish() {
  echo "@@status $1"
  for p in $KBD $AUX $TEST $SERIAL; do echo "@@driver $p $(driver $p)"; done
  [ -f /tmp/trace ] && sed 's/^/@@trace /' /tmp/trace
  [ -f /tmp/out ] && sed 's/^/@@out /' /tmp/out
  [ -f /tmp/more ] && sed 's/^/@@more /' /tmp/more
  echo "@@end $CASE"
}

# as USER CMD ARGS: the command as that user (root: as it is), output to /tmp/out.
as() {
  user=$1
  shift
  if [ "$user" = root ]; then
    "$@" >/tmp/out 2>&1
  else
    tq780-vm-as "$user" "$@" >/tmp/out 2>&1
  fi
}

# note TEXT: a line of the case's own for the host's checks.
note() { echo "$*" >>/tmp/more; }

# run NAME MODE USER CMD ARGS: one whole case.
run() {
  name=$1 mode=$2
  shift 2
  begin "$name" "$mode"
  as "$@"
  finish $?
}

# now_up: the seconds since boot, to the hundredth.
now_up() { cut -d' ' -f1 /proc/uptime; }

# back_on_atkbd START: notes how long after START (an uptime) the test port was on atkbd
# again ("back_cs N", in hundredths of a second), waiting at most 5 s.
back_on_atkbd() {
  i=0
  until [ "$(driver $TEST)" = atkbd ] || [ $i -ge 500 ]; do usleep 10000; i=$((i + 1)); done
  note "back_cs $(awk -v s="$1" '{ printf "%d", ($1 - s) * 100 }' /proc/uptime)"
}
