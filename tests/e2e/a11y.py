"""Reads the viewer's widgets through the accessibility bus (at-spi), for exact texts."""

import pyatspi


def application(pid):
    """The accessible application of the process, or None while it has not registered."""
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that ended while we looked
            continue
    return None


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node[i]
        if child is not None:
            yield from walk(child)


def find(root, role, name=None):
    """Every node under root with the role (and the name, if given)."""
    return [n for n in walk(root) if n.getRole() == role and (name is None or n.name == name)]


def extents(node):
    """(x, y, width, height) on the screen."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return (box.x, box.y, box.width, box.height)


def is_checked(node):
    return node.getState().contains(pyatspi.STATE_CHECKED)


ROLE_LABEL = pyatspi.ROLE_LABEL
ROLE_FRAME = pyatspi.ROLE_FRAME
ROLE_ALERT = pyatspi.ROLE_ALERT
ROLE_MENU_ITEM = pyatspi.ROLE_MENU_ITEM
