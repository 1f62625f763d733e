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
