#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the pseudo-locale en@pseudo from a .pot: every line of every text in brackets, about
# 40 % longer, with accented letters, so that a text shown without the catalogue, cut short or
# joined from pieces stands out. What a program or a document reads in a text is kept as it is:
# printf directives (%s, %02u, %llu, %1$s), Qt's %1, mnemonics (&Yes, &&), HTML tags and
# entities, and roff escapes.
#   pseudo_locale.py TEMPLATE.pot OUTPUT.po
import re
import sys

LANGUAGE = "en@pseudo"
GROWTH = 0.4

ACCENTED = str.maketrans(
    "aceinosuyzACEINOSUYZ",
    "áçéíñóšúýžÁÇÉÍÑÓŠÚÝŽ",
)

# What must come through unchanged, tried in this order at each place in a text.
KEPT = re.compile(
    r"%(?:\d+\$)?[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*))?(?:hh|h|ll|l|L|j|z|t)?[diouxXeEfFgGaAcspn%]"
    r"|%\d+"
    r"|&(?:[A-Za-z]+|#\d+);"   # an HTML entity
    r"|&."                      # a mnemonic and its letter, or "&&"
    r"|[A-Z]?<[^<>]*>"          # an HTML tag, or po4a's B<...> and I<...> in a man page
    r"|\\(?:\(..|\[[^]]*\]|f.|.)"  # a roff escape
)


def accent(text):
    """The letters of text accented, except inside what must be kept."""
    out, place = [], 0
    for match in KEPT.finditer(text):
        out.append(text[place:match.start()].translate(ACCENTED))
        out.append(match.group(0))
        place = match.end()
    out.append(text[place:].translate(ACCENTED))
    return "".join(out)


def padding(length):
    """About 40 % of length in tildes, a space after every seven so that a long text still
    wraps where a real language's words would, and a tilde last."""
    count = max(1, round(length * GROWTH))
    tildes = "".join(" " if i % 8 == 7 else "~" for i in range(count))
    return tildes[:-1] + "~" if tildes.endswith(" ") else tildes


def pseudo_line(line):
    """One line bracketed and padded; its leading and trailing blanks stay outside."""
    content = line.strip(" \t")
    if not content:
        return line
    start = line.index(content)
    shown = accent(content)
    if shown == content:  # nothing to accent: the padding carries the non-ASCII letter
        shown += "ẞ"
    return line[:start] + "[" + shown + padding(len(content)) + "]" + line[start + len(content):]


def pseudo(text):
    return "\n".join(pseudo_line(line) for line in text.split("\n"))


# --- Reading and writing PO files: just what xgettext and po4a write. ---

ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "r": "\r", "a": "\a", "b": "\b",
           "f": "\f", "v": "\v"}


def unquote(token):
    body = token.strip()
    assert body.startswith('"') and body.endswith('"'), token
    return re.sub(r"\\(.)", lambda m: ESCAPES.get(m.group(1), m.group(1)), body[1:-1])


def quote(text):
    escaped = text.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    lines = escaped.split("\n")
    pieces = [line + "\\n" for line in lines[:-1]] + ([lines[-1]] if lines[-1] else [])
    if len(pieces) <= 1:
        return '"' + (pieces[0] if pieces else "") + '"'
    return '""\n' + "\n".join('"' + piece + '"' for piece in pieces)


def entries(lines):
    """Each entry as its flags and its keyed strings (msgctxt, msgid, msgid_plural)."""
    entry, key = {"flags": ""}, None
    for line in lines + [""]:
        line = line.rstrip("\n")
        if not line.strip():
            if "msgid" in entry:
                yield entry
            entry, key = {"flags": ""}, None
        elif line.startswith("#,"):
            entry["flags"] = line
        elif line.startswith("#"):
            continue
        elif line.startswith('"'):
            if key is not None:
                entry[key] += unquote(line)
        else:
            key, _, rest = line.partition(" ")
            entry[key] = unquote(rest)


HEADER = (
    "Project-Id-Version: vok\n"
    "PO-Revision-Date: 2000-01-01 00:00+0000\n"
    "Last-Translator: po/pseudo_locale.py\n"
    "Language-Team: none\n"
    "Language: " + LANGUAGE + "\n"
    "MIME-Version: 1.0\n"
    "Content-Type: text/plain; charset=UTF-8\n"
    "Content-Transfer-Encoding: 8bit\n"
    "Plural-Forms: nplurals=2; plural=(n != 1);\n"
)


def main(template, output):
    with open(template, encoding="utf-8") as f:
        found = list(entries(f.readlines()))
    written = ['msgid ""', "msgstr " + quote(HEADER), ""]
    for entry in found:
        if entry["msgid"] == "":
            continue
        if entry["flags"]:
            written.append(entry["flags"].replace("fuzzy, ", "").replace(", fuzzy", ""))
        if "msgctxt" in entry:
            written.append("msgctxt " + quote(entry["msgctxt"]))
        written.append("msgid " + quote(entry["msgid"]))
        if "msgid_plural" in entry:
            written.append("msgid_plural " + quote(entry["msgid_plural"]))
            written.append("msgstr[0] " + quote(pseudo(entry["msgid"])))
            written.append("msgstr[1] " + quote(pseudo(entry["msgid_plural"])))
        else:
            written.append("msgstr " + quote(pseudo(entry["msgid"])))
        written.append("")
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(written))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: pseudo_locale.py TEMPLATE.pot OUTPUT.po")
    main(sys.argv[1], sys.argv[2])
