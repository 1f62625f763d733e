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

/* Non-zero: from now on LNK_Close keeps a real port's connection, and the next LNK_Open takes
 * it up again, so that a transfer made of several connections (a layout: settings, then each
 * key) borrows the port once. 0: the kept connection ends, and the port goes back. Not one of
 * the driver's five functions; the simulated keyboard's connections are not kept. */
LNK_API void LNK_Hold(int on);

/* Why the last LNK_Open returned 0 ("" after a successful one). Not one of the driver's
 * five functions: a help for hosts that want to say why the keyboard is not reached. */
LNK_API const char* LNK_LastError(void);

#ifdef __cplusplus
}
#endif

#endif /* TQ780_LNKDRV_LNKDRV_H_ */
