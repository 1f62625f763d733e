"""Writes the bash, zsh and fish completions of tq780 from the program's own --help, so that
they offer exactly the subcommands, options and choices the built program accepts.

    make_completions.py TQ780 OUTDIR      writes OUTDIR/tq780.bash, OUTDIR/_tq780, OUTDIR/tq780.fish
"""

import os
import re
import subprocess
import sys

# A left column entry of the help: names, then the value's type ("TEXT", "FLOAT:POSITIVE",
# "TEXT:{us,german}"), then words such as REQUIRED or "Needs: --repeat".
TYPE = re.compile(r"^(TEXT|INT|UINT|FLOAT|BOOLEAN|ENUM)\b(?::\{([^}]*)\})?")


# What an option's text value is, where its help does not list the values: "@none" offers
# nothing (a list of keys), "@dir" folders, "@file" any file, "@file:EXT,..." files of those
# extensions and folders.
OPTION_VALUES = {
    "--keys": "@none",
    "--data": "@dir",
    "--log": "@file",
    "--output": "@file:pdf",
}
LAYOUT_EXTENSIONS = ["KEY", "bin", "toml"]


def text_value(names, text):
    """What the completion offers for an option's text value: a list of words, or a kind."""
    for name in names:
        if name in OPTION_VALUES:
            return OPTION_VALUES[name]
    pages = list(dict.fromkeys(re.findall(r"\bcp\d+\b", text)))
    if pages:
        return pages
    listed = re.match(r"^((?:[a-z0-9]+, )+[a-z0-9]+),? or ", text)  # "a4, letter, or WxH"
    if listed:
        return listed.group(1).split(", ")
    return "@file"


def positional_value(text):
    """A positional text: a layout file by the extensions its help names (every layout
    extension where it names none), else any file."""
    if "layout" in text or "format" in text:
        named = [e for e in LAYOUT_EXTENSIONS if re.search(r"\." + e + r"\b", text)]
        return "@file:" + ",".join(named or LAYOUT_EXTENSIONS)
    return "@file"


class Command:
    def __init__(self, path):
        self.path = path          # ["set", "buzzer"]
        self.about = ""
        self.options = []         # (names, takes a value, choices, description)
        self.positionals = []     # choices ([] for a file)
        self.subcommands = []     # Command


def help_sections(text):
    """{section: [(left, description)]} of CLI11's help."""
    sections, current, entries = {}, None, None
    for line in text.splitlines():
        m = re.match(r"^(\w[\w ]*):\s*$", line)
        if m:
            current = m.group(1)
            entries = sections.setdefault(current, [])
            continue
        if current is None or not line.startswith("  "):
            continue
        body = line[2:]
        if body.startswith(" "):  # a description wrapped onto its own line
            if entries:
                left, about = entries[-1]
                entries[-1] = (left, (about + " " + body.strip()).strip())
            continue
        parts = re.split(r"\s{2,}", body.strip(), maxsplit=1)
        entries.append((parts[0], parts[1] if len(parts) > 1 else ""))
    return sections


def read_command(program, path, about=""):
    out = subprocess.run([program] + path + ["--help"], capture_output=True, text=True,
                         check=True).stdout
    cmd = Command(path)
    cmd.about = about
    sections = help_sections(out)
    for left, text in sections.get("Options", []):
        words = left.split()
        names = words[0].split(",")
        rest = " ".join(words[1:])
        m = TYPE.match(rest)
        choices = m.group(2).split(",") if m and m.group(2) else []
        if m and m.group(1) == "TEXT" and not choices:
            choices = text_value(names, text)
        cmd.options.append((names, bool(m), choices, text))
    for left, text in sections.get("Positionals", []):
        words = left.split()
        m = TYPE.match(" ".join(words[1:]))
        if m and m.group(2):
            cmd.positionals.append(m.group(2).split(","))
        else:  # a text names a file; a number has nothing to offer
            cmd.positionals.append(positional_value(text) if m and m.group(1) == "TEXT" else [])
    for left, text in sections.get("Subcommands", []):
        cmd.subcommands.append(read_command(program, path + [left.split()[0]], text))
    return cmd


def walk(cmd):
    yield cmd
    for sub in cmd.subcommands:
        yield from walk(sub)


def quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def choice_words(choices):
    return choices if isinstance(choices, str) else " ".join(choices)


def bash(root):
    out = ["# bash completion of tq780, written from its --help by make_completions.py",
           "# A value of kind $1: words, or @none, @dir, @file, @file:EXT,... (and folders).",
           "_tq780_value() {",
           "  local kind=$1 f exts IFS=$'\\n'",
           "  case $kind in",
           "    @none) ;;",
           "    @dir) COMPREPLY=($(compgen -d -- \"$cur\")) ;;",
           "    @file) COMPREPLY=($(compgen -f -- \"$cur\")) ;;",
           "    @file:*)",
           "      exts=,${kind#@file:},; exts=${exts,,}",
           "      COMPREPLY=($(compgen -d -- \"$cur\"))",
           "      for f in $(compgen -f -- \"$cur\"); do",
           "        [[ ! -d $f && $f == *.* && $exts == *,\"$(tr '[:upper:]' '[:lower:]' <<<\"${f##*.}\")\",* ]] && COMPREPLY+=(\"$f\")",
           "      done ;;",
           "    *) IFS=' '; COMPREPLY=($(compgen -W \"$kind\" -- \"$cur\")) ;;",
           "  esac",
           "}",
           "_tq780() {",
           "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}",
           "  local cmdpath='' key w i o skip=0 npos=0 used=' '",
           "  local -A subs=() opts=() valued=() values=() positional=()"]
    for cmd in walk(root):
        key = " ".join(cmd.path) or "-"
        out.append(f"  subs[{quote(key)}]={quote(' '.join(s.path[-1] for s in cmd.subcommands))}")
        names = [n for names, _, _, _ in cmd.options for n in names]
        out.append(f"  opts[{quote(key)}]={quote(' '.join(names))}")
        for i, choices in enumerate(cmd.positionals):
            out.append(f"  positional[{quote(key + '#' + str(i))}]={quote(choice_words(choices))}")
        for names, takes, choices, _ in cmd.options:
            for n in names:
                if takes:
                    out.append(f"  valued[{quote(n)}]={quote(choice_words(choices))}")
    out += [
        "  for ((i = 1; i < COMP_CWORD; i++)); do",
        "    w=${COMP_WORDS[i]}",
        "    if ((skip)); then skip=0; continue; fi",
        "    if [[ $w == -* ]]; then used+=\"$w \"; [[ -n ${valued[$w]+set} ]] && skip=1; continue; fi",
        "    if [[ \" ${subs[${cmdpath:--}]} \" == *\" $w \"* ]]; then cmdpath=${cmdpath:+$cmdpath }$w; npos=0",
        "    else npos=$((npos + 1)); fi",
        "  done",
        "  key=${cmdpath:--}",
        "  if [[ $prev == -* && -n ${valued[$prev]+set} ]]; then",
        "    if [[ $prev == --link ]]; then",
        "      local ports=(\"${TQ780_SYSFS:-/sys}\"/bus/serio/devices/serio*)",
        "      [[ -e ${ports[0]} ]] || ports=()",
        "      COMPREPLY=($(compgen -W \"sim ${ports[*]/#*\\//serio:}\" -- \"$cur\"))",
        "    else",
        "      _tq780_value \"${valued[$prev]}\"",
        "    fi",
        "    return",
        "  fi",
        "  if [[ $cur == -* ]]; then",
        "    # Each option once: the subcommand's and the global ones share --help.",
        "    local global=${opts[-]} offer=' '; [[ $key == - ]] && global=''",
        "    for o in ${opts[$key]} $global; do",
        "      [[ $offer == *\" $o \"* || $used == *\" $o \"* ]] || offer+=\"$o \"",
        "    done",
        "    COMPREPLY=($(compgen -W \"$offer\" -- \"$cur\"))",
        "  elif [[ -n ${subs[$key]} ]]; then",
        "    COMPREPLY=($(compgen -W \"${subs[$key]}\" -- \"$cur\"))",
        "  elif [[ -n ${positional[$key#$npos]} ]]; then",
        "    _tq780_value \"${positional[$key#$npos]}\"",
        "  fi",
        "}",
        "complete -o filenames -F _tq780 tq780",
    ]
    return "\n".join(out) + "\n"


def fish_value(choices):
    """The arguments of fish's complete for a value: words, or a kind (see OPTION_VALUES)."""
    if not isinstance(choices, str):
        return f" -x -a {quote(' '.join(choices))}"
    if choices == "@none":
        return " -x"
    if choices == "@dir":
        return " -x -a '(__fish_complete_directories)'"
    if choices == "@file":
        return " -r -F"
    return f" -x -a {quote('(__tq780_files ' + ' '.join(choices[6:].split(',')) + ')')}"


def fish(root):
    valued = sorted({n for cmd in walk(root) for names, takes, _, _ in cmd.options if takes
                     for n in names})
    pairs = [(" ".join(c.path) or "-") + "|" + s.path[-1] for c in walk(root) for s in c.subcommands]
    out = ["# fish completion of tq780, written from its --help by make_completions.py",
           "# The subcommand typed so far (\"-\" for none, \"set buzzer\"), past the options' values.",
           "function __tq780_path",
           "    set -l valued " + " ".join(valued),
           "    set -l pairs " + " ".join(quote(p) for p in pairs),
           "    set -l key -",
           "    set -l skip 0",
           "    for t in (commandline -opc)[2..-1]",
           "        if test $skip = 1",
           "            set skip 0",
           "        else if string match -q -- '-*' $t",
           "            contains -- $t $valued; and set skip 1",
           "        else if contains -- \"$key|$t\" $pairs",
           "            if test $key = -",
           "                set key $t",
           "            else",
           "                set key \"$key $t\"",
           "            end",
           "        end",
           "    end",
           "    echo $key",
           "end",
           "# Whether none of the options named is on the line yet; the option whose value is",
           "# being typed does not count (\"valued\": the options take a value).",
           "function __tq780_once",
           "    set -l kind $argv[1]",
           "    set -e argv[1]",
           "    set -l tokens (commandline -opc)[2..-1]",
           "    if test $kind = valued; and set -q tokens[1]; and contains -- $tokens[-1] $argv",
           "        set -e tokens[-1]",
           "    end",
           "    for t in $tokens",
           "        contains -- $t $argv; and return 1",
           "    end",
           "    return 0",
           "end",
           "# Files of the extensions given, and folders.",
           "function __tq780_files",
           "    set -l cur (commandline -ct)",
           "    for f in $cur*",
           "        if test -d $f",
           "            echo $f/",
           "        else if string match -qir -- '\\.('(string join '|' $argv)')$' $f",
           "            echo $f",
           "        end",
           "    end",
           "end",
           "complete -c tq780 -f"]
    root_names = {n for names, _, _, _ in root.options for n in names}
    for cmd in walk(root):
        key = " ".join(cmd.path) or "-"
        here = f" -n {quote('test (__tq780_path) = ' + quote(key).replace(chr(39), chr(34)))}"
        for sub in cmd.subcommands:
            out.append(f"complete -c tq780{here} -a {sub.path[-1]} -d {quote(sub.about)}")
        for names, takes, choices, text in cmd.options:
            if cmd.path and set(names) & root_names:
                continue  # a global option (--help), offered everywhere already
            flags = " ".join(("-l " + n[2:]) if n.startswith("--") else ("-s " + n[1:]) for n in names)
            # Each option once.
            seen = "__tq780_once " + ("valued " if takes else "flag ") + " ".join(names)
            test = ("test (__tq780_path) = " + quote(key).replace(chr(39), chr(34)) + "; and "
                    if cmd.path else "")
            cond = f" -n {quote(test + seen)}"
            value = ""
            if takes:
                value = fish_value(choices)
                if names == ["--link"]:
                    value = " -x -a '(echo sim; set -l sys /sys; set -q TQ780_SYSFS; " \
                            "and set sys $TQ780_SYSFS; for p in $sys/bus/serio/devices/serio*; " \
                            "echo serio:(basename $p); end)'"
            out.append(f"complete -c tq780{cond} {flags}{value} -d {quote(text)}")
        if cmd.positionals and not cmd.subcommands and cmd.positionals[0]:
            out.append(f"complete -c tq780{here}{fish_value(cmd.positionals[0])}")
    return "\n".join(out) + "\n"


def walk_parent(root, path):
    cmd = root
    for name in path:
        cmd = next(s for s in cmd.subcommands if s.path[-1] == name)
    return cmd


def zsh(root):
    out = ["#compdef tq780",
           "# zsh completion of tq780, written from its --help by make_completions.py",
           "# A value of kind $1: words, or @none, @dir, @file, @file:EXT,... (and folders).",
           "_tq780_value() {",
           "  case $1 in",
           "    @none) ;;",
           "    @dir) _files -/ ;;",
           "    @file) _files ;;",
           "    @file:*) local -a exts; exts=(${(s:,:)${1#@file:}}); _files -g \"*.(#i)(${(j:|:)exts})(-.)\" ;;",
           "    *) compadd -- ${(s: :)1} ;;",
           "  esac",
           "}",
           "_tq780() {",
           "  local -A subs opts valued positional",
           "  local -a used offer",
           "  local cmdpath='' w i o skip=0 npos=0 cur=${words[CURRENT]} prev=${words[CURRENT-1]}"]
    for cmd in walk(root):
        key = " ".join(cmd.path) or "-"
        # (zsh keeps the quotes of a quoted subscript in the key: pairs are added instead.)
        out.append(f"  subs+=({quote(key)} {quote(' '.join(s.path[-1] for s in cmd.subcommands))})")
        names = [n for names, _, _, _ in cmd.options for n in names]
        out.append(f"  opts+=({quote(key)} {quote(' '.join(names))})")
        for i, choices in enumerate(cmd.positionals):
            out.append(f"  positional+=({quote(key + '#' + str(i))} {quote(choice_words(choices))})")
        for names, takes, choices, _ in cmd.options:
            for n in names:
                if takes:
                    out.append(f"  valued+=({quote(n)} {quote(choice_words(choices))})")
    out += [
        "  for ((i = 2; i < CURRENT; i++)); do",
        "    w=${words[i]}",
        "    if ((skip)); then skip=0; continue; fi",
        "    if [[ $w == -* ]]; then used+=($w); (( ${+valued[$w]} )) && skip=1; continue; fi",
        "    if (( ${${(s: :)subs[${cmdpath:--}]}[(Ie)$w]} )); then cmdpath=${cmdpath:+$cmdpath }$w; npos=0",
        "    else npos=$((npos + 1)); fi",
        "  done",
        "  local key=${cmdpath:--}",
        "  if [[ $prev == -* ]] && (( ${+valued[$prev]} )); then",
        "    if [[ $prev == --link ]]; then",
        "      local -a ports; ports=(${TQ780_SYSFS:-/sys}/bus/serio/devices/serio*(N:t))",
        "      compadd -- sim ${ports/#/serio:}",
        "    else _tq780_value ${valued[$prev]}; fi",
        "    return",
        "  fi",
        "  if [[ $cur == -* ]]; then",
        "    # Each option once: the subcommand's and the global ones share --help.",
        "    local -a global; [[ $key != - ]] && global=(${(s: :)opts[-]})",
        "    for o in ${(s: :)opts[$key]} $global; do",
        "      (( ${offer[(Ie)$o]} || ${used[(Ie)$o]} )) || offer+=($o)",
        "    done",
        "    compadd -- $offer",
        "  elif [[ -n ${subs[$key]} ]]; then",
        "    compadd -- ${(s: :)subs[$key]}",
        "  elif [[ -n ${positional[$key#$npos]} ]]; then",
        "    _tq780_value ${positional[$key#$npos]}",
        "  fi",
        "}",
        "_tq780 \"$@\"",
    ]
    return "\n".join(out) + "\n"


def main():
    program, outdir = sys.argv[1], sys.argv[2]
    env_free = dict(os.environ, TQ780_LINK="sim")
    os.environ.update(env_free)
    root = read_command(program, [])
    os.makedirs(outdir, exist_ok=True)
    for name, text in (("tq780.bash", bash(root)), ("_tq780", zsh(root)), ("tq780.fish", fish(root))):
        with open(os.path.join(outdir, name), "w") as f:
            f.write(text)


if __name__ == "__main__":
    main()
