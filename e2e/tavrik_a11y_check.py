# tavrik_a11y_check.py TITLE DIRECTORY SAVEFILE: what a screen reader sees of the running Tavrik through
# AT-SPI (pyatspi), and what it can do there. Run by tavrik_a11y_e2e.sh; prints what it checked
# and exits 1 at the first difference.
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

title, directory, save_file = sys.argv[1], sys.argv[2], sys.argv[3]
events = []


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def on_event(event):
    """Keeps (type, detail1, role, name, source); a name change's name is the one it carried."""
    try:
        name = event.source.name
        if event.type.startswith("object:property-change:accessible-name"):
            name = event.any_data
        events.append((event.type, event.detail1, event.source.getRoleName(), name, event.source))
    except Exception:  # an object gone by now
        pass


for kind in ("object:state-changed:focused", "object:state-changed:checked",
             "object:property-change:accessible-name", "object:children-changed:add",
             "window:activate"):
    pyatspi.Registry.registerEventListener(on_event, kind)


def pump(seconds):
    """Runs the main loop (events come in through it) for a while."""
    loop = GLib.MainLoop()
    GLib.timeout_add(int(seconds * 1000), loop.quit)
    loop.run()


def wait_for(what, condition, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        pump(0.05)
    fail("timed out waiting for " + what)


def states(obj):
    return {pyatspi.stateToString(s) for s in obj.getState().getStates()}


def children(obj):
    return [obj.getChildAtIndex(i) for i in range(obj.childCount)]


def find_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "tavrik":
            return app
    return None


# ---- The application and its dialog ----
app = wait_for("Tavrik's application on the bus", find_app)
print("application:", app.name, "toolkit:", app.get_toolkit_name())
if app.getRoleName() != "application" or app.get_toolkit_name() != "winlayer":
    fail("the application is %s of %s" % (app.getRoleName(), app.get_toolkit_name()))
dialog = wait_for("the main dialog", lambda: next(
    (c for c in children(app) if c.getRoleName() == "dialog" and c.name == title), None))
if not {"active", "showing", "visible", "enabled"} <= states(dialog):
    fail("the dialog's states: %s" % sorted(states(dialog)))

# ---- Every control, in template order: role, name, states ----
controls = [
    ("label", "Directory:", set()), ("entry", "Directory:", {"editable", "focusable", "focused"}),
    ("check box", "and Below", {"focusable", "checkable"}), ("label", "File Mask:", set()),
    ("entry", "File Mask:", {"editable", "focusable"}), ("label", "Drives:", set()),
    ("list", "Drives:", {"focusable", "multiselectable"}), ("label", "Program Manager Group", set()),
    ("combo box", "Program Manager Group", {"focusable", "expandable"}),
    ("push button", "Start Search", {"focusable"}), ("check box", "View Icon", {"focusable", "checkable"}),
    ("label", "Files found:", set()), ("list", "Files found:", {"focusable", "multiselectable"}),
    ("label", "0", set()), ("push button", "Add Files", set()), ("push button", "Exit", {"focusable"}),
    ("push button", "About", {"focusable"}), ("push button", "Delete Group", {"focusable"}),
    ("panel", "", set()), ("label", "Selected:", set()), ("label", "0", set()),
    ("push button", "Launch!", set()), ("push button", "Save Desktop", {"focusable"}),
    ("push button", "Restore Desktop", {"focusable"}),
]
seen = children(dialog)
if len(seen) != len(controls):
    fail("the dialog has %d children, not %d: %s" % (len(seen), len(controls),
                                                      [(c.getRoleName(), c.name) for c in seen]))
for obj, (role, name, want) in zip(seen, controls):
    got = states(obj)
    print("%-12s %-24r %s" % (obj.getRoleName(), obj.name, " ".join(sorted(got))))
    if (obj.getRoleName(), obj.name) != (role, name):
        fail("expected %s %r, found %s %r" % (role, name, obj.getRoleName(), obj.name))
    if not want | {"showing", "visible"} <= got:
        fail("%s %r lacks %s" % (role, name, sorted(want - got)))
# Nothing is selected yet: the buttons that need a selection are disabled.
for obj in (seen[14], seen[21]):
    if "enabled" in states(obj) or "sensitive" in states(obj):
        fail("%s is enabled without a selection" % obj.name)
if "enabled" not in states(seen[1]):
    fail("the directory edit is not enabled")
labelled = seen[1].getRelationSet()
if not any(r.getRelationType() == pyatspi.RELATION_LABELLED_BY and r.getTarget(0) == seen[0]
           for r in labelled):
    fail("the directory edit is not labelled by its label")
keys = seen[9].queryAction().getKeyBinding(0)
if keys != "<Alt>s":
    fail("Start Search's key binding is %r" % keys)
status_bar = seen[18]
status_line = status_bar.getChildAtIndex(0)
print("status line:", repr(status_line.name))

# ---- Tab moves the focus, and each move is heard ----
order = [("check box", "and Below"), ("entry", "File Mask:"), ("list", "Drives:"),
         ("entry", "Program Manager Group"), ("push button", "Start Search")]
del events[:]
for role, name in order:
    subprocess.run(["xdotool", "key", "Tab"], check=True)
    wait_for("focus on %s %r" % (role, name), lambda: any(
        e[0] == "object:state-changed:focused" and e[1] == 1 and (e[2], e[3]) == (role, name)
        for e in events))
    print("Tab: focus on", role, repr(name))
heard = [(e[2], e[3]) for e in events if e[0] == "object:state-changed:focused" and e[1] == 1]
# In a list the focus goes on to the item with the caret (the drive list's first drive).
items = [h for h in heard if h[0] == "list item"]
heard = [h for h in heard if h[0] != "list item"]
if heard != order or not items or not items[0][1].startswith("[-"):
    fail("the focus was heard on %s, then on the items %s" % (heard, items))
print("Tab: focus on the drive", repr(items[0][1]))

# ---- Start Search through Action runs a search ----
entry = seen[1].queryEditableText()
entry.setTextContents(directory)
wait_for("the directory typed in", lambda: seen[1].queryText().getText(0, -1) == directory)
start = seen[9]
if start.queryAction().getName(0) != "press":
    fail("Start Search's action is %r" % start.queryAction().getName(0))
del events[:]
status_before = status_line.name
start.queryAction().doAction(0)
wait_for("the search to end", lambda: any(
    e[0] == "object:property-change:accessible-name" and e[4] == start and e[3] == "Start Search"
    for e in events) and seen[13].name == "2")
names = [e[3] for e in events if e[0] == "object:property-change:accessible-name" and e[4] == start]
print("Start Search's names:", names)
if "Stop Search" not in names:
    fail("the button never became Stop Search: %s" % names)
status_names = [e[3] for e in events
                if e[0] == "object:property-change:accessible-name" and e[4] == status_line]
print("status line:", status_names)
if not status_names or status_names == [status_before]:
    fail("the status line did not change")
found = seen[12]
added = [e for e in events if e[0] == "object:children-changed:add" and e[4] == found]
items = [c.name for c in children(found)]
print("found:", items)
if len(added) < 2 or sorted(items) != sorted([directory + "\\one.exe", directory + "\\sub\\two.exe"]):
    fail("the found list holds %s (%d additions heard)" % (items, len(added)))
if not all("selected" in states(c) and c.getRoleName() == "list item" for c in children(found)):
    fail("the found items are not selected list items")

# ---- A message box's text ----
delete = seen[17]
del events[:]
delete.queryAction().doAction(0)
alert = wait_for("the message box", lambda: next(
    (c for c in children(app) if c.getRoleName() == "alert"), None))
text = [c.name for c in children(alert) if c.getRoleName() == "label"]
print("message box:", alert.name, text)
if text != ["You must select a Program Manager Group or enter a new group name."]:
    fail("the message box says %s" % text)
ok = next(c for c in children(alert) if c.getRoleName() == "push button" and c.name == "OK")
ok.queryAction().doAction(0)
wait_for("the message box to go", lambda: not any(c.getRoleName() == "alert" for c in children(app)))

# ---- View Icon toggled through Action ----
view = seen[10]
del events[:]
if "checked" in states(view):
    fail("View Icon starts checked")
if view.queryAction().getName(0) != "toggle":
    fail("View Icon's action is %r" % view.queryAction().getName(0))
view.queryAction().doAction(0)
wait_for("View Icon checked", lambda: "checked" in states(view) and any(
    e[0] == "object:state-changed:checked" and e[1] == 1 and e[4] == view for e in events))
print("View Icon: checked")

# ---- Restore's choice list: each row read as its owner draws it ----
subprocess.run(["xdotool", "key", "alt+r"], check=True)
opened = wait_for("the open dialog", lambda: next(
    (c for c in children(app) if c.getRoleName() == "dialog" and c.name == "Open"), None))
name_edit = next(c for c in children(opened) if c.getRoleName() == "entry")
name_edit.queryEditableText().setTextContents(save_file)
wait_for("the file name typed in", lambda: name_edit.queryText().getText(0, -1) == save_file)
subprocess.run(["xdotool", "key", "Return"], check=True)
choice = wait_for("the choice dialog", lambda: next(
    (c for c in children(app) if c.getRoleName() == "dialog" and c.name == "Choose Groups to restore"), None))
rows = next(c for c in children(choice) if c.getRoleName() == "list")
names = [c.name for c in children(rows)]
print("restore's rows:", names)
if names != ["Spaced Common", "Other Common"]:
    fail("the choice list's rows read %s" % names)
cancel = next(c for c in children(choice) if c.getRoleName() == "push button" and c.name == "Cancel")
cancel.queryAction().doAction(0)
wait_for("the choice dialog to go", lambda: not any(c.name == "Choose Groups to restore" for c in children(app)))

# ---- Exit ----
seen[15].queryAction().doAction(0)
print("PASS")
