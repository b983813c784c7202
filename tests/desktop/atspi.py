#!/usr/bin/python3
"""What a screen reader sees of a running program, through the accessibility bus: run by the
desktop tests as the program's own user (a bus lets only its user in), it prints the program's
accessible tree as JSON, or acts on one of its objects.

    atspi.py tree APP                 every object: index path, role, name, states, labels,
                                      actions, and for tables their columns and showing cells
    atspi.py do APP PATH ACTION       runs the named action of the object at PATH (e.g. 0.2.1)
    atspi.py select APP PATH INDEX    selects the INDEX-th child of the object at PATH
"""
import json
import sys
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

warnings.simplefilter("ignore", DeprecationWarning)


def application(name):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app and app.get_name() == name:
            return app
    return None


def states(obj):
    found = []
    state_set = obj.get_state_set()
    for state in ("showing", "focusable", "focused", "selected", "checked", "visible"):
        if state_set.contains(getattr(Atspi.StateType, state.upper())):
            found.append(state)
    return found


def describe(obj, path):
    entry = {"path": ".".join(map(str, path)), "role": obj.get_role_name(),
             "name": obj.get_name() or "", "states": states(obj), "labelled_by": [],
             "actions": []}
    for relation in obj.get_relation_set() or []:
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            entry["labelled_by"] += [relation.get_target(i).get_name()
                                     for i in range(relation.get_n_targets())]
    try:
        entry["actions"] = [Atspi.Action.get_action_name(obj, i)
                            for i in range(Atspi.Action.get_n_actions(obj))]
    except Exception:
        pass
    return entry


def column(cell):
    try:
        return Atspi.TableCell.get_position(cell)[2]
    except Exception:
        return -1


def tree(obj, path, out):
    entry = describe(obj, path)
    out.append(entry)
    if entry["role"] == "table":
        # A table's cells: the columns it reports and the texts of those a reader would speak.
        entry["columns"] = Atspi.Table.get_n_columns(obj)
        entry["showing_cells"] = []
        for i in range(obj.get_child_count()):
            cell = obj.get_child_at_index(i)
            if cell and "showing" in states(cell):
                entry["showing_cells"].append(
                    {"column": column(cell), "role": cell.get_role_name(),
                     "name": cell.get_name() or ""})
        return
    for i in range(obj.get_child_count()):
        child = obj.get_child_at_index(i)
        if child:
            tree(child, path + [i], out)


def at(app, path):
    obj = app
    for index in path.split(".") if path else []:
        obj = obj.get_child_at_index(int(index))
    return obj


def main(args):
    app = application(args[1]) if len(args) > 1 else None
    if app is None:
        print("null")
        return 0
    if args[0] == "tree":
        out = []
        tree(app, [], out)
        print(json.dumps(out))
    elif args[0] == "do":
        obj = at(app, args[2])
        names = [Atspi.Action.get_action_name(obj, i)
                 for i in range(Atspi.Action.get_n_actions(obj))]
        # An action that opens a modal dialog answers only once the dialog has closed.
        Atspi.set_timeout(3000, -1)
        try:
            print(json.dumps(Atspi.Action.do_action(obj, names.index(args[3]))))
        except gi.repository.GLib.GError as error:
            if "Did not receive a reply" not in str(error):
                raise
            print("null")
    elif args[0] == "select":
        print(json.dumps(Atspi.Selection.select_child(at(app, args[2]), int(args[3]))))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
