#!/usr/bin/python3
"""example_legends.py TQ780 LAYOUT PDF: the legends sheet of an example layout, as the
package ships it. The PDF carries the time it was made; with SOURCE_DATE_EPOCH set it
carries that time instead, so that one commit gives the same package wherever it is built.
The date keeps its width, so the file's offsets stay right."""

import os
import re
import subprocess
import sys
import time


def main():
    tq780, layout, pdf = sys.argv[1:4]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", TQ780_LINK="sim")
    part = pdf + ".part"
    done = subprocess.run([tq780, "--quiet", "legends", layout, "-o", part], env=env,
                          stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        sys.exit(f"tq780 legends {layout}: {done.stderr.strip()}")
    with open(part, "rb") as f:
        data = f.read()
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch:
        date = time.strftime("%Y%m%d%H%M%S", time.gmtime(int(epoch))).encode()
        data, n = re.subn(rb"/CreationDate \(D:\d{14}Z\)", b"/CreationDate (D:" + date + b"Z)",
                          data)
        if n != 1:
            sys.exit(f"{part}: {n} creation dates where one was expected")
    with open(part, "wb") as f:
        f.write(data)
    os.replace(part, pdf)


if __name__ == "__main__":
    main()
