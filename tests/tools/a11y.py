#!/usr/bin/python3
"""Finds the widgets of a running program over the accessibility bus.

The journey tests drive the real programs as a person does: they look a
control up by the name a screen reader would read, then press it with real
pointer events (xdotool). This script is the looking-up half; it never acts
on a control itself.

  a11y.py find   --app quillmark --name "Save" [--role "push button"]
                 [--within "Theme Tree"] [--index N] [--timeout 10] [--all]
      prints "x y width height" (screen coordinates) of the match, or one line
      per match with --all, each followed by its role and name; exit 1 when
      nothing matched in time.
  a11y.py text   ... (same selectors)   prints the control's text or value.
  a11y.py states ... (same selectors)   prints the control's states.
  a11y.py dump   --app quillmark [--depth 12]   prints the tree, for writing a test.
  a11y.py active [--app quillmark] [--name "re:^Quillmark"] [--timeout 10]
      waits until a window (of the program, of that name) is the active one,
      that is until the program itself knows it has the keyboard, and prints
      its name; exit 1 when none became active in time.

A name is matched whole and without case; "re:PATTERN" matches a regular
expression anywhere in the name. --within limits the search to the subtree of
the first control of that name (a window title, a group box, a tab). Only
controls that are showing are matched unless --hidden is given.
"""
import argparse
import re
import sys
import time

try:
    import pyatspi
except ImportError:  # pragma: no cover
    sys.stderr.write("a11y.py: python3-pyatspi is not installed\n")
    sys.exit(3)


def name_matcher(pattern):
    if pattern is None:
        return lambda _name: True
    if pattern.startswith("re:"):
        rx = re.compile(pattern[3:], re.IGNORECASE)
        return lambda name: bool(rx.search(name or ""))
    wanted = pattern.casefold()
    return lambda name: (name or "").casefold() == wanted


def role_of(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return ""


def showing(acc):
    try:
        states = acc.getState()
        return states.contains(pyatspi.STATE_SHOWING) and states.contains(pyatspi.STATE_VISIBLE)
    except Exception:
        return False


def children(acc):
    try:
        count = acc.childCount
    except Exception:
        return []
    out = []
    for i in range(min(count, 5000)):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            child = None
        if child is not None:
            out.append(child)
    return out


def walk(acc, include_hidden, depth=0, max_depth=40):
    """Every descendant of acc, breadth first, skipping hidden subtrees."""
    queue = [(acc, 0)]
    while queue:
        node, d = queue.pop(0)
        yield node, d
        if d >= max_depth:
            continue
        for child in children(node):
            if include_hidden or showing(child) or role_of(child) in ("application",):
                queue.append((child, d + 1))


def applications(app_pattern):
    desktop = pyatspi.Registry.getDesktop(0)
    match = name_matcher("re:" + re.escape(app_pattern)) if app_pattern else name_matcher(None)
    return [a for a in children(desktop) if match(getattr(a, "name", ""))]


def extents(acc):
    ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return ext.x, ext.y, ext.width, ext.height


def find_all(args):
    match_name = name_matcher(args.name)
    found = []
    for app in applications(args.app):
        roots = [app]
        if args.within:
            within = name_matcher(args.within)
            roots = [n for n, _ in walk(app, args.hidden) if n is not app and within(n.name)][:1]
        for root in roots:
            for node, _ in walk(root, args.hidden):
                if node is app:
                    continue
                if args.role and role_of(node) != args.role:
                    continue
                if not match_name(node.name):
                    continue
                found.append(node)
    return found


def wait_for(args):
    deadline = time.monotonic() + args.timeout
    while True:
        try:
            found = find_all(args)
        except Exception:
            found = []
        if len(found) > args.index:
            return found
        if time.monotonic() >= deadline:
            return []
        time.sleep(0.2)


def node_text(acc):
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        pass
    try:
        return str(acc.queryValue().currentValue)
    except Exception:
        return acc.name or ""


def main():
    parser = argparse.ArgumentParser(description="Find controls over the accessibility bus")
    parser.add_argument("command", choices=["find", "text", "states", "dump", "active"])
    parser.add_argument("--app", default="")
    parser.add_argument("--name")
    parser.add_argument("--role")
    parser.add_argument("--within")
    parser.add_argument("--index", type=int, default=0)
    parser.add_argument("--timeout", type=float, default=10.0)
    parser.add_argument("--all", action="store_true")
    parser.add_argument("--hidden", action="store_true")
    parser.add_argument("--depth", type=int, default=40)
    args = parser.parse_args()

    if args.command == "dump":
        deadline = time.monotonic() + args.timeout
        apps = applications(args.app)
        while not apps and time.monotonic() < deadline:
            time.sleep(0.2)
            apps = applications(args.app)
        for app in apps:
            for node, d in walk(app, args.hidden, max_depth=args.depth):
                try:
                    x, y, w, h = extents(node) if node is not app else (0, 0, 0, 0)
                except Exception:
                    x = y = w = h = -1
                print("%s[%s] %r @ %d,%d %dx%d" % ("  " * d, role_of(node), node.name, x, y, w, h))
        return 0 if apps else 1

    if args.command == "active":
        match_name = name_matcher(args.name)
        deadline = time.monotonic() + args.timeout
        while True:
            try:
                for app in applications(args.app):
                    for window in children(app):
                        if window.getState().contains(pyatspi.STATE_ACTIVE) and match_name(window.name):
                            print(window.name)
                            return 0
            except Exception:
                pass
            if time.monotonic() >= deadline:
                sys.stderr.write("a11y.py: no window named %r of %r is active\n" % (args.name, args.app))
                return 1
            time.sleep(0.1)

    found = wait_for(args)
    if not found:
        sys.stderr.write("a11y.py: nothing named %r (role %r) in %r\n" % (args.name, args.role, args.app))
        return 1
    chosen = found if args.all else [found[args.index]]
    for node in chosen:
        if args.command == "find":
            x, y, w, h = extents(node)
            line = "%d %d %d %d" % (x, y, w, h)
            if args.all:
                line += " %s %s" % (role_of(node), node.name)
            print(line)
        elif args.command == "text":
            print(node_text(node))
        elif args.command == "states":
            print(" ".join(pyatspi.stateToString(s) for s in node.getState().getStates()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
