#!/usr/bin/env python3
"""The tool's files on an Xvfb display, with real key events (xdotool): a layout file named
on the command line opens; Ctrl+S writes the edited table back into it, as a layout file
again; Ctrl+Shift+S asks for a name, in the folder of that file; Ctrl+O loads a key table
longer than its record, and says that the rest was not read.

Usage: tq780pro_open_xvfb_test.py <tq780pro>"""
import os
import struct
import sys
import tempfile
import tomllib

from xvfb_tool import Tool, fail, wait_until  # noqa: E402

SHOP = """format = "tq780-layout 1"

[settings]
buzzer = false

[[key]]
number = 5
label = "Shop"
codes = "1C F0 1C"
"""
RECORD_BYTES = 13192


def key_table(label):
    """A key table as a fresh window saves one, key 7 labelled."""
    record = struct.pack("<hh", -1, 63)
    for number in range(1, 85):
        text = label if number == 7 else str(number).encode()
        record += (text + b"\0").ljust(21, b" ") + struct.pack("<hhhh", 1, 1, -1, 0) + bytes(128)
    return record


def main():
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "shop")
        os.mkdir(folder)
        shop = os.path.join(folder, "shop.toml")
        with open(shop, "w") as file:
            file.write(SHOP)
        before = os.stat(shop).st_mtime_ns
        # The window comes up with the file's name in its title.
        tool = Tool(program, tmp, args=[shop], TQ780_SIM_STATE=os.path.join(tmp, "keyboard.json"),
                    title="^TQ780 Program - shop.toml \u2014 simulated keyboard$")
        try:
            tool.click_key(5)   # its label in the editor, selected
            tool.keys("End")
            tool.type("X")
            tool.keys("ctrl+s")

            def written():
                if os.stat(shop).st_mtime_ns == before:
                    return None
                try:
                    with open(shop, "rb") as file:
                        return tomllib.load(file)
                except (OSError, tomllib.TOMLDecodeError):
                    return None
            table = wait_until("Ctrl+S did not write the layout file back", written)
            key5 = [key for key in table.get("key", []) if key.get("number") == 5]
            if not key5 or key5[0].get("label") != "ShopX":
                fail(f"the layout file holds {key5}, not key 5 labelled ShopX")
            if key5[0].get("codes", "").split() != ["1C", "F0", "1C"]:
                fail(f"key 5 lost its codes: {key5[0]}")
            if table.get("settings", {}).get("buzzer") is not False:
                fail(f"the Sound setting was not kept: {table.get('settings')}")

            # Save As starts in the folder of the file in hand: a bare name lands there.
            tool.keys("ctrl+shift+s")
            dialog = tool.dialog("^Save As$", "Ctrl+Shift+S did not ask for a name")
            tool.keys("ctrl+a")
            tool.type("copy.bin")
            tool.keys("Return")
            copy = os.path.join(folder, "copy.bin")
            wait_until(f"the copy was not saved in {folder}",
                       lambda: os.path.exists(copy) and os.path.getsize(copy) == RECORD_BYTES)
            wait_until("the dialog did not close", lambda: dialog not in tool.xdo.visible("^Save As$"))
            tool.wait_title("^TQ780 Program - copy.bin \u2014 simulated keyboard$",
                            "the title does not name the copy")
            tool.alive("the saves")

            # A key table longer than its record loads, with a word about the rest.
            longer = os.path.join(folder, "longer.bin")
            with open(longer, "wb") as file:
                file.write(key_table(b"Long") + b"\xEE" * 100)
            tool.xdo.focus(tool.window)
            tool.keys("ctrl+o")
            tool.dialog("^Open$", "Ctrl+O did not open the Open dialog")
            tool.keys("ctrl+a")
            tool.type(longer)
            tool.keys("Return")
            text = tool.message_text("about the longer file")
            if "the 100 bytes after its key table were not read" not in text:
                fail(f"the longer file was loaded without a remark: {text!r}")
            tool.wait_title("^TQ780 Program - longer.bin \u2014 simulated keyboard$",
                            "the longer file was not loaded")
        finally:
            tool.close()
    print("tq780pro files named and saved back under Xvfb: ok")


if __name__ == "__main__":
    main()
