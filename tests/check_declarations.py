#!/usr/bin/env python3
"""Fails when a function declared in a header under src/ is not defined in its source.

A header's source is the file of the same name beside it (geometry/sphere.h and
geometry/sphere.cpp); a function the header declares is defined there or in the header
itself. A declaration is a function named at namespace or class scope of a header and
ended by a semicolon (pure virtual, defaulted and deleted functions need no
definition); a definition is a function body at namespace or class scope. The two are
paired by their class (none for a free function), their name and their number of
parameters, so an overload that is declared but never written is found too.

Prints one line per declaration without its definition, "file:line: name is declared
but not defined in source.cpp", and exits 1 when there is any; exits 0 when every
declaration has its definition.
"""

import argparse
import pathlib
import re
import sys

# Words that stand before a "(" without naming a function.
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof",
            "static_assert", "noexcept", "requires", "void", "bool", "char", "int", "long", "short",
            "unsigned", "signed", "float", "double", "auto", "const"}
NAME_BEFORE_PAREN = re.compile(r"((?:\w+(?:\s*<[^<>]*>)?\s*::\s*)*)(operator\s*(?:\(\)|[^\s(]+)|~?\w+)\s*$")
ATTRIBUTE = re.compile(r"\[\[.*?\]\]|\balignas\s*\([^()]*\)", re.S)
ACCESS = re.compile(r"^\s*(?:(?:public|private|protected)\s*:\s*)+")
TEMPLATE_HEAD = re.compile(r"^\s*template\s*<")
CLASS_HEAD = re.compile(r"^\s*(?:template\s*<.*>\s*)?(?:class|struct|union)\s+(?:\w+\s+)*?(\w+)\s*"
                        r"(?:final\s*)?(?::[^{]*)?$", re.S)
SKIPPED_QUALIFIERS = {"zorvex", "std", ""}


def strip_comments_and_strings(text):
    """The text with preprocessor lines, comments, string and character literals blanked,
    newlines kept."""
    literal = re.compile(r'//[^\n]*|/\*.*?\*/|R"(\w*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|'
                         r"'(?:\\.|[^'\\\n])*'", re.S)

    def blank(match):
        kept = match.group(0)
        if kept.startswith('"') or kept.startswith("R"):
            return '""' + "\n" * kept.count("\n")
        if kept.startswith("'"):
            return "' '"
        return " " + "\n" * kept.count("\n")

    text = re.sub(r"^[ \t]*#[^\n]*", "", text, flags=re.M)
    return literal.sub(blank, text)


def blank_out(pattern, text):
    """The text with each match of the pattern replaced by as many spaces (offsets kept)."""
    return pattern.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def split_top_level(text, separator):
    """Splits at separators outside brackets of any kind."""
    parts, depth, start = [], 0, 0
    for index, char in enumerate(text):
        if char in "([{<":
            depth += 1
        elif char in ")]}>":
            depth -= 1
        elif char == separator and depth == 0:
            parts.append(text[start:index])
            start = index + 1
    parts.append(text[start:])
    return parts


def parameter_count(parameters):
    parameters = parameters.strip()
    if parameters in ("", "void"):
        return 0
    return len(split_top_level(parameters, ","))


def matching_close(text, open_index, opening, closing):
    depth = 0
    for index in range(open_index, len(text)):
        if text[index] == opening:
            depth += 1
        elif text[index] == closing:
            depth -= 1
            if depth == 0:
                return index
    return -1


def function_in(head):
    """(qualifier, name, parameter count, text after the parameter list, offset of the
    "(") of the function that a statement head names, or None when it names none."""
    head = blank_out(ACCESS, blank_out(ATTRIBUTE, head))
    if TEMPLATE_HEAD.match(head):
        angle = matching_close(head, head.index("<"), "<", ">") + 1
        head = " " * angle + head[angle:]
    for match in re.finditer(r"\(", head):
        before = head[:match.start()]
        if re.search(r"\boperator\s*$", before):
            continue  # the "(" of operator(); its parameters follow
        plain = re.sub(r"\boperator\s*\S+\s*$", "", before)
        if "=" in plain or plain.count("<") != plain.count(">"):
            return None
        name = NAME_BEFORE_PAREN.search(before)
        if not name or name.group(2) in KEYWORDS:
            return None
        close = matching_close(head, match.start(), "(", ")")
        if close < 0:
            return None
        # A class template's members are written Name<Parameters>::member.
        qualifiers = [re.sub(r"<.*>", "", part).strip() for part in name.group(1).split("::")]
        qualifiers = [part for part in qualifiers if part not in SKIPPED_QUALIFIERS]
        qualifier = qualifiers[-1] if qualifiers else None
        function_name = re.sub(r"\s+", "", name.group(2))
        count = parameter_count(head[match.start() + 1:close])
        return qualifier, function_name, count, head[close + 1:], match.start()
    return None


def scan(text):
    """The declarations (key, line) and the set of definition keys of one file's text
    (comments and strings stripped). A key is (class or None, name, parameter count)."""
    declarations, definitions = [], set()
    scopes = [("namespace", None)]  # kind ("namespace", "class" or "other"), class name
    head_start = 0

    def enclosing_class():
        return scopes[-1][1] if scopes[-1][0] == "class" else None

    def open_scope(head):
        if re.match(r'^\s*(?:inline\s+)?namespace\b|^\s*extern\s*""\s*$', head):
            return ("namespace", None)
        if re.match(r"^\s*(?:typedef\s+)?enum\b", head):
            return ("other", None)
        class_head = CLASS_HEAD.match(blank_out(ACCESS, blank_out(ATTRIBUTE, head)))
        if class_head and "(" not in head and "=" not in head:
            return ("class", class_head.group(1))
        function = function_in(head)
        if function:
            qualifier, name, count, _, _ = function
            definitions.add((qualifier or enclosing_class(), name, count))
        return ("other", None)

    def end_statement(head, end):
        stripped = head.strip()
        if scopes[-1][0] == "other" or not stripped:
            return
        if re.match(r"(?:using|typedef|static_assert|friend\s+(?:class|struct))\b", stripped):
            return
        function = function_in(head)
        if not function:
            return
        qualifier, name, count, rest, paren = function
        owner = None if re.search(r"\bfriend\b", stripped) else qualifier or enclosing_class()
        special = re.search(r"=\s*(0|default|delete)\s*$", rest)
        if special:
            if special.group(1) == "default":
                definitions.add((owner, name, count))
            return
        line = text.count("\n", 0, end - len(head) + paren) + 1
        declarations.append(((owner, name, count), line))

    for index, char in enumerate(text):
        if char == "{":
            inside_body = scopes[-1][0] == "other"
            scopes.append(("other", None) if inside_body else open_scope(text[head_start:index]))
            head_start = index + 1
        elif char == "}":
            if len(scopes) > 1:
                scopes.pop()
            head_start = index + 1
        elif char == ";":
            end_statement(text[head_start:index], index)
            head_start = index + 1
    return declarations, definitions


def undefined_declarations(source_root):
    """(header, key, line) of each declaration that neither the header nor its source
    beside it defines."""
    scanned = {}
    for path in sorted(source_root.rglob("*")):
        if path.suffix in (".h", ".cpp"):
            scanned[path] = scan(strip_comments_and_strings(path.read_text()))
    missing = []
    for header in (path for path in scanned if path.suffix == ".h"):
        declarations, defined = scanned[header]
        defined = defined | scanned.get(header.with_suffix(".cpp"), ([], set()))[1]
        missing += [(header, key, line) for key, line in declarations if key not in defined]
    return missing


def main():
    parser = argparse.ArgumentParser(
        description="Fail when a function declared in a header under src/ is not defined in that "
        "header or in the source of the same name beside it.")
    parser.add_argument("source", nargs="?", default=pathlib.Path(__file__).resolve().parent.parent / "src",
                        type=pathlib.Path, help="the source directory (default: the project's src/)")
    arguments = parser.parse_args()
    if not arguments.source.is_dir():
        parser.error(f"no such directory: {arguments.source}")
    missing = undefined_declarations(arguments.source)
    for path, (owner, name, _), line in missing:
        header = path.relative_to(arguments.source.parent)
        shown = f"{owner}::{name}" if owner else name
        print(f"{header}:{line}: {shown} is declared but not defined in {header.with_suffix('.cpp').name}")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
