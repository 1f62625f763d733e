/* The port driver liblnkdrv.so: one connection at a time to the keyboard behind the PC's
 * keyboard controller. The control calls these five functions by name.
 *
 * The link is chosen when a connection opens: TQ780_LINK, else `link` in
 * $XDG_CONFIG_HOME/tq780/tq780.toml or /etc/tq780/tq780.toml, else "sim", the simulated
 * keyboard (with TQ780_SIM_STATE and TQ780_SIM_FAULTS). TQ780_TRACE records every byte.
 */
#ifndef TQ780_LNKDRV_LNKDRV_H_
#define TQ780_LNKDRV_LNKDRV_H_

#if defined(__GNUC__)
#define LNK_API __attribute__((visibility("default")))
#else
#define LNK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The driver is in one of four states: closed; open (LNK_Open .. LNK_Close); held (LNK_Hold
 * .. LNK_Unhold, no bracket open: nothing is sent); held in use (a bracket open inside the
 * hold). A call that does not fit its state (LNK_Open inside a bracket, LNK_Hold inside a
 * hold or a bracket) returns 0 with LNK_LastError saying why and changes nothing else, not
 * even LNK_LastReply; LNK_Command and LNK_OUT_STS without a bracket send nothing; LNK_Close
 * and LNK_Unhold with nothing to end do nothing. docs/control.md has the whole table. */

/* Prepares the machine so that LNK_Open can succeed. Nothing needs preparing on this
 * system (the links need no kernel module): always returns 1. */
LNK_API int InstallDriver(void);

/* Opens a connection: non-zero when the keyboard controller can be reached, 0 when it
 * cannot (unknown link, a configuration file that cannot be parsed, a real port that is not
 * a keyboard's or may not be borrowed, unreadable simulator state, malformed fault rules) or
 * when a connection is already open: connections do not nest. A real port is borrowed from
 * here to LNK_Close. */
LNK_API int LNK_Open(void);

/* Sends one byte to the keyboard through the controller's data port: non-zero exactly when
 * the keyboard answered 0xFA. 0 without an open connection. */
LNK_API int LNK_Command(unsigned char b);

/* Writes one byte to the controller's command port. Nothing without an open connection. */
LNK_API void LNK_OUT_STS(unsigned char b);

/* Ends the open connection; nothing when none is open. */
LNK_API void LNK_Close(void);

/* Why the last LNK_Open returned 0 ("" after a successful one), or why LNK_Hold or
 * LNK_LinkName found no link. Not one of the driver's five functions: a help for hosts that
 * want to say why the keyboard is not reached. */
LNK_API const char* LNK_LastError(void);

/* Not one of the driver's five functions either: keeps one connection, with the keyboard and
 * its lock, for the host across the LNK_Open .. LNK_Close brackets that follow, until
 * LNK_Unhold, so that a download of many transfers (the keys, with the mouse port off) is one
 * unit that no other program gets into. Non-zero when held; 0 (LNK_LastError says why) when
 * the keyboard cannot be reached or another program holds it, or a hold or a connection is
 * open already. The
 * simulated keyboard counts its fault attempts over the whole hold. */
LNK_API int LNK_Hold(void);
/* Ends the hold and gives the keyboard back. Inside a bracket the transfer is not cut off:
 * the bracket goes on as a connection of its own, and its LNK_Close gives the keyboard back. */
LNK_API void LNK_Unhold(void);

/* Not one of the driver's five functions either: the link LNK_Open would open now, named for
 * the operator ("simulated keyboard", "serio0"), found as LNK_Open finds it but neither opened
 * nor checked. *real (when not NULL) becomes 1 for a real keyboard's port, 0 otherwise. ""
 * when no link can be chosen (a configuration file that is not good): LNK_LastError says why.
 * The text stays good until the next call. */
LNK_API const char* LNK_LinkName(int* real);

/* Not one of the driver's five functions either: what the keyboard answered to the last
 * LNK_Command (0xFA when it took the byte, 0xFE when it refused it), or -1 when nothing
 * answered, no connection was open, or no byte was sent since LNK_Open or LNK_Hold. It stays
 * after LNK_Close, so that a host can tell, once a transfer has given up, a keyboard that
 * refuses from one that is not there. */
LNK_API int LNK_LastReply(void);

#ifdef __cplusplus
}
#endif

#endif /* TQ780_LNKDRV_LNKDRV_H_ */
