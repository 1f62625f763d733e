# Who may borrow which port, on the PC's own keyboard port (QEMU's keyboard, which refuses the
# programming frames with FE) and its mouse port.
. /vmtest/lib.sh
T="tq780 --link serio:$KBD"

begin udev_grants
note "grant kbd $(stat -c '%G %A' /sys/bus/serio/devices/$KBD/drvctl)"
note "grant aux $(stat -c '%G %A' /sys/bus/serio/devices/$AUX/drvctl)"
# The AUX port's raw node, made when root binds serio_raw there, is not the group's either.
echo -n serio_raw >/sys/bus/serio/devices/$AUX/drvctl
udevadm settle
for n in /sys/bus/serio/devices/$AUX/misc/serio_raw*; do note "grant auxnode $(stat -c '%G %A' /dev/${n##*/})"; done
echo -n psmouse >/sys/bus/serio/devices/$AUX/drvctl
udevadm settle
finish 0

run root_reset answer root $T reset
for i in 1 2 3; do run member_reset_$i answer ann $T reset; done
run nonmember answer bob $T reset

# Only members may open a port's lock: flock needs no more than a descriptor opened for
# reading, so an outsider who could read the file could hold the lock for ever.
begin outsider_lock
note "lock $(stat -c '%U %G %a' /run/tq780/serio-$KBD.lock) folder $(stat -c '%U %G %a' /run/tq780)"
as bob cat /run/tq780/serio-$KBD.lock
finish $?
run refused_frames answer root $T set buzzer on
run mouse_port answer root tq780 --link serio:$AUX reset
# A keyboard on a serial line: atkbd drives its port, serio_raw cannot.
run serial_port answer root tq780 --link serio:$SERIAL reset

begin raw_missing
rmmod serio_raw
as root $T reset
st=$?
insmod /modules/serio_raw.ko
finish $st

# Left on serio_raw, as a program killed with SIGKILL leaves it.
begin already_raw
echo -n serio_raw >/sys/bus/serio/devices/$KBD/drvctl
udevadm settle
# The station service may open only misc character devices (major 10), as serio_raw's node
# takes a minor number the kernel hands out.
for n in /sys/bus/serio/devices/$KBD/misc/serio_raw*; do note "rawnode $(cat "$n/dev")"; done
as root $T reset
finish $?

begin repeat_rate
note "before $(tq780-vm-repeat $KBD 500 110)"
as root $T reset
st=$?
note "after $(tq780-vm-repeat $KBD)"
finish $st
