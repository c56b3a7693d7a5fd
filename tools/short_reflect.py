#!/usr/bin/env python3
"""Rewrites Reflect functions to the short forms where a file name is the member's own:
    r.Field("speed", &Car::speed).Field("gear", &Car::gear)  ->  CD_FIELDS(r, speed, gear);
Fields and operations whose name differs from the member stay as r.Field / r.Op calls.
A function with anything else in its body is left as it is and listed.
    python3 tools/short_reflect.py FILE...   (then clang-format -i the files)
"""
import re
import sys

FUNC = re.compile(r"void (\w+)::Reflect\(Reflector<\w+>& (\w+)\) \{\n(.*?)\n\}", re.S)
CALL = re.compile(r'\s*\.?\s*(Field|Op)\(\s*"([^"]+)",\s*&([\w:]+)::(\w+)\)(\s*\.Required\(\))?',
                  re.S)
USING = re.compile(r"\s*using (\w+) = [\w:]+;\s*")


def rewrite(body, r, cls):
    text = body
    aliases = []
    while True:
        m = USING.match(text)
        if not m:
            break
        aliases.append(m.group(1))
        text = text[m.end():]
    text = text.strip()
    if not text.startswith(r + ".") or not text.endswith(";"):
        return None
    text = text[len(r):-1]
    calls = []
    pos = 0
    while pos < len(text):
        m = CALL.match(text, pos)
        if not m:
            return None
        calls.append((m.group(1), m.group(2), m.group(4), bool(m.group(5))))
        pos = m.end()
        while pos < len(text) and text[pos] in " \n\t":
            pos += 1
    out = []
    group = None
    for kind, name, member, required in calls:
        if name == member:
            macro = {"Field": "CD_REQUIRED_FIELDS" if required else "CD_FIELDS", "Op": "CD_OPS"}[kind]
            if group and group[0] == macro:
                group[1].append(member)
            else:
                group = [macro, [member]]
                out.append(group)
        else:
            group = None
            out.append(("call", kind, name, member, required))
    lines = []
    for item in out:
        if item[0] == "call":
            _, kind, name, member, required = item
            suffix = ".Required()" if required else ""
            lines.append(f'    {r}.{kind}("{name}", &{cls}::{member}){suffix};')
        else:
            lines.append(f"    {item[0]}({r}, {', '.join(item[1])});")
    return "\n".join(lines)


def main():
    skipped = []
    for path in sys.argv[1:]:
        src = open(path).read()

        def sub(m):
            new = rewrite(m.group(3), m.group(2), m.group(1))
            if new is None:
                skipped.append(f"{path}: {m.group(1)}")
                return m.group(0)
            return f"void {m.group(1)}::Reflect(Reflector<{m.group(1)}>& {m.group(2)}) {{\n{new}\n}}"

        out = FUNC.sub(sub, src)
        if out != src:
            open(path, "w").write(out)
    for s in skipped:
        print("left as it was:", s)


if __name__ == "__main__":
    main()
