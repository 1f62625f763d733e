#!/usr/bin/python
# -*- coding: utf-8 -*-
# Copyright: TQ780 programming suite developers
# MIT License (see LICENSE in the suite's source)

from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
---
module: layout
short_description: Give a TQ780 keyboard a layout
version_added: "1.1.0"
description:
  - Downloads a keyboard layout to the TQ780 point-of-sale keyboard of the managed host with
    the suite's command line C(tq780), which must be on the managed host's C(PATH).
  - Idempotent through the station's ledger of downloads (C(tq780 history)). When the last
    download to the link gave the same settings and key codes, nothing is sent and the task
    is not changed. Otherwise only the settings and keys that differ from the last layout
    given to the link are sent; everything when the ledger knows none, or when the last
    download failed.
  - A keyboard swapped for another one behind the ledger's back is not noticed; use C(force)
    for it.
  - A failure (the keyboard refused a byte or is absent, the layout cannot be read, the link
    cannot be opened) fails the host with C(tq780)'s message.
options:
  src:
    description:
      - A layout file on the managed host, told apart by its extension, in any case
        (C(.toml) text layout, C(.bin) key table, C(.KEY) console key map).
      - Exactly one of C(src) and C(content) is given.
    type: path
  content:
    description:
      - The text of a C(.toml) layout, written to a temporary file on the managed host.
    type: str
  link:
    description:
      - The keyboard link, C(sim) (the simulated keyboard) or C(serio:NAME).
      - Without it, C(tq780) takes C(TQ780_LINK) or the configuration file C(tq780.toml).
    type: str
  keys:
    description:
      - Only these keys, for example C(1,8,15) or C(9-12,30); a key of a merged block takes
        the whole block along.
    type: str
  force:
    description:
      - Send every setting and key, whatever the ledger says.
    type: bool
    default: false
  verify:
    description:
      - After a download, read the ledger back and fail unless its last entry for the link
        holds this layout's hash with the verdict ok.
    type: bool
    default: true
attributes:
  check_mode:
    support: full
    description: Says what would be sent (from the ledger) and sends nothing.
  diff_mode:
    support: full
    description: Shows each setting and key that changes from the last layout given to the link.
requirements:
  - tq780 (the TQ780 programming suite's command line) on the managed host
notes:
  - The ledger is the one of the user the task runs as (C($XDG_STATE_HOME/tq780/ledger.jsonl)),
    so run every download of a station as the same user.
author:
  - TQ780 programming suite developers
"""

EXAMPLES = r"""
- name: Give the keyboard on the PC's keyboard port the shop layout
  tq780.station.layout:
    src: /etc/tq780/shop.toml
    link: serio:serio0

- name: The same from the controller's copy of the layout
  tq780.station.layout:
    content: "{{ lookup('ansible.builtin.file', 'layouts/shop.toml') }}"

- name: Reprogram keys 1 to 7, whatever the ledger says
  tq780.station.layout:
    src: /etc/tq780/shop.bin
    keys: 1-7
    force: true
"""

RETURN = r"""
message:
  description: The line of C(tq780) that tells what was done.
  returned: always
  type: str
  sample: "shop.toml: 3 keys programmed on the keyboard on serio0"
sha256:
  description: The sha256 of the settings and key codes the layout gives the keyboard.
  returned: when the layout was read
  type: str
keys_sent:
  description: The keys that were (in check mode, would be) sent.
  returned: when the layout was read
  type: list
  elements: int
settings_sent:
  description: The settings that were (in check mode, would be) sent.
  returned: when the layout was read
  type: list
  elements: str
changes:
  description:
    - Each setting and key that differs from the last layout given to the link, as
      C(tq780 diff) prints them; null when the ledger knows none.
  returned: when the layout was read
  type: list
  elements: str
status:
  description: The exit status of C(tq780).
  returned: always
  type: int
"""

import json
import os
import tempfile

from ansible.module_utils.basic import AnsibleModule


def run_tq780(module, tq780, link, args):
    cmd = [tq780, "--json"]
    if link:
        cmd += ["--link", link]
    cmd += args
    rc, out, err = module.run_command(cmd)
    result = None
    for line in out.splitlines():
        line = line.strip()
        if line.startswith("{"):
            try:
                result = json.loads(line)
            except ValueError:
                result = None
    if result is None:
        # A usage error prints no JSON: its line is on standard error.
        result = {"status": rc, "message": err.strip() or out.strip() or "tq780 gave no result"}
    result.setdefault("status", rc)
    return result


def key_ranges(keys):
    """[1, 2, 3, 7] as "1-3, 7"."""
    out, start = [], None
    for i, k in enumerate(keys):
        if start is None:
            start = k
        if i + 1 == len(keys) or keys[i + 1] != k + 1:
            out.append(str(start) if start == k else "%d-%d" % (start, k))
            start = None
    return ", ".join(out)


def prepared_diff(changes, keys, settings):
    if changes is None:
        lines = ["the ledger knows no layout given to this link: everything is sent"]
    else:
        lines = list(changes)
    if keys or settings:
        sent = []
        if settings:
            sent.append("settings " + ", ".join(settings))
        if keys:
            sent.append("keys " + key_ranges(keys))
        lines.append("to send: " + "; ".join(sent))
    return "\n".join(lines) + "\n"


def main():
    module = AnsibleModule(
        argument_spec=dict(
            src=dict(type="path"),
            content=dict(type="str"),
            link=dict(type="str"),
            keys=dict(type="str"),
            force=dict(type="bool", default=False),
            verify=dict(type="bool", default=True),
        ),
        mutually_exclusive=[["src", "content"]],
        required_one_of=[["src", "content"]],
        supports_check_mode=True,
    )
    p = module.params
    tq780 = module.get_bin_path("tq780", required=True)

    path = p["src"]
    if p["content"] is not None:
        fd, path = tempfile.mkstemp(suffix=".toml", dir=module.tmpdir)
        with os.fdopen(fd, "w") as f:
            f.write(p["content"])

    program = ["program", path]
    if p["keys"]:
        program += ["--keys", p["keys"]]
    if not p["force"]:
        program += ["--if-changed", "--only-changed"]

    plan = run_tq780(module, tq780, p["link"], program + ["--dry-run"])
    if plan["status"] != 0:
        module.fail_json(msg=plan.get("message", ""), status=plan["status"], **strip(plan))
    result = dict(
        changed=bool(plan.get("changed")),
        message=plan.get("message", ""),
        status=0,
        sha256=plan.get("sha256"),
        keys_sent=plan.get("keysToSend", []),
        settings_sent=plan.get("settingsToSend", []),
        changes=plan.get("changes"),
    )
    if module._diff and result["changed"]:
        result["diff"] = dict(
            prepared=prepared_diff(result["changes"], result["keys_sent"], result["settings_sent"])
        )
    if module.check_mode or not result["changed"]:
        if not result["changed"]:
            result["keys_sent"], result["settings_sent"] = [], []
        module.exit_json(**result)

    done = run_tq780(module, tq780, p["link"], program)
    result["message"] = done.get("message", "")
    result["status"] = done["status"]
    if done["status"] != 0:
        result["changed"] = bool(done.get("changed"))
        module.fail_json(msg=result["message"], **result)
    result["changed"] = bool(done.get("changed"))

    if p["verify"] and result["changed"]:
        history = run_tq780(module, tq780, p["link"], ["history"])
        entries = history.get("entries") or []
        last = entries[-1] if entries else None
        if not last or last.get("sha256") != result["sha256"] or last.get("verdict") != "ok":
            module.fail_json(
                msg="the ledger does not hold this download: " + history.get("message", ""),
                **result
            )
    module.exit_json(**result)


def strip(plan):
    return dict(
        (k, v) for k, v in plan.items() if k in ("sha256", "changes", "warnings", "link")
    )


if __name__ == "__main__":
    main()
