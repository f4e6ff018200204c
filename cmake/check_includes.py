#!/usr/bin/env python3
"""Checks the includes of src/ against the rules the components declare in CMake.

Usage: check_includes.py RULES SRC_DIR

RULES is written by the build (cmake/TavroTargets.cmake, tavro_library), one directive a
line:
    component <name> <dep>...          the components <name> may include, besides itself
    public <name> <pattern>            a header (glob, relative to src/<name>/) that other
                                       components may include
    layer <name> <level> <folder>...   sub-folders of <name> on one level; a file may
                                       include only folders on its own level or below
    allow <name> <folder> <header>     one include from <folder> that the levels forbid,
                                       declared where the model needs it

A quoted include whose first path segment names a component is checked:
- another component: it must be a (transitive) dependency, and the header public;
- the own component, when it declares levels: the header's folder must not stand above
  the including file's folder, and every folder that holds code must have a level.
Prints one line per violation and exits 1 when there is any, else 0.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def glob_matches(path, pattern):
    """fnmatch with '*' stopping at '/', so "*.h" leaves detail/ out."""
    rx = "".join("[^/]*" if c == "*" else re.escape(c) for c in pattern)
    return re.fullmatch(rx, path) is not None


def read_rules(path):
    deps, public, levels, allow = {}, {}, {}, set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            kind, name, rest = words[0], words[1], words[2:]
            if kind == "component":
                deps[name] = set(rest)
            elif kind == "public":
                public.setdefault(name, []).extend(rest)
            elif kind == "layer":
                for folder in rest[1:]:
                    levels.setdefault(name, {})[folder] = int(rest[0])
            elif kind == "allow":
                allow.add((name, rest[0], rest[1]))
    return deps, public, levels, allow


def closure(deps):
    out = {}
    for name in deps:
        seen, todo = set(), list(deps[name])
        while todo:
            d = todo.pop()
            if d not in seen:
                seen.add(d)
                todo.extend(deps.get(d, ()))
        out[name] = seen
    return out


def main(argv):
    rules_path, src = argv[1], argv[2]
    deps, public, levels, allow = read_rules(rules_path)
    reach = closure(deps)
    problems = []
    for comp in sorted(deps):
        root = os.path.join(src, comp)
        for dirpath, _, files in os.walk(root):
            for fname in sorted(files):
                if not fname.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, fname)
                rel = os.path.relpath(path, src).replace(os.sep, "/")
                parts = rel.split("/")
                own_folder = parts[1] if len(parts) > 2 else None
                comp_levels = levels.get(comp)
                if comp_levels is not None and own_folder is not None and own_folder not in comp_levels:
                    problems.append(f"{rel}: folder {comp}/{own_folder} has no level")
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for inc in INCLUDE.findall(text):
                    segs = inc.split("/")
                    target = segs[0]
                    if target not in deps or len(segs) < 2:
                        continue
                    if target != comp:
                        if target not in reach[comp]:
                            problems.append(f"{rel}: includes {inc}, but {comp} does not depend on {target}")
                        elif not any(glob_matches("/".join(segs[1:]), p) for p in public.get(target, ())):
                            problems.append(f"{rel}: includes {inc}, which {target} does not make public")
                        continue
                    if comp_levels is None or own_folder is None or len(segs) < 3:
                        continue
                    target_folder = segs[1]
                    if target_folder not in comp_levels or own_folder not in comp_levels:
                        continue
                    if comp_levels[target_folder] > comp_levels[own_folder] and \
                            (comp, own_folder, inc) not in allow:
                        problems.append(f"{rel}: includes {inc}: {comp}/{target_folder} stands above "
                                        f"{comp}/{own_folder}")
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
