"""Scene-file helpers: the object builders (tools/scene_objects.py), and writing (or checking) generated files."""
import json
import os

from scene_objects import mesh, obj, r, v3  # noqa: F401  (the world's modules take them from here)


def _dump(v, depth, out):
    pad = " " * depth
    if isinstance(v, dict):
        if not v:
            out.append("{}")
            return
        out.append("{\n")
        items = list(v.items())
        for i, (k, x) in enumerate(items):
            out.append(pad + " " + json.dumps(k) + ": ")
            _dump(x, depth + 1, out)
            out.append(",\n" if i < len(items) - 1 else "\n")
        out.append(pad + "}")
    elif isinstance(v, list):
        # Short lists of plain values (a vector, a colour, a row of numbers) stay on one line.
        if all(not isinstance(x, (dict, list)) for x in v) or all(isinstance(x, list) and all(not isinstance(y, (dict, list)) for y in x) for x in v):
            out.append(json.dumps(v, separators=(", ", ": ")) if v else "[]")
            return
        out.append("[\n")
        for i, x in enumerate(v):
            out.append(pad + " ")
            _dump(x, depth + 1, out)
            out.append(",\n" if i < len(v) - 1 else "\n")
        out.append(pad + "]")
    else:
        out.append(json.dumps(v))


def dumps(data):
    """The generated files' layout: indented objects, with lists of plain values kept on one line."""
    out = []
    _dump(data, 0, out)
    return "".join(out) + "\n"


def dumps_one_object_a_line(scene):
    """The layout of the hand-kept scenes (Main Menu): one object a line."""
    out = ["{", '  "scene": %s,' % json.dumps(scene["scene"])]
    if "include" in scene:
        out.append('  "include": %s,' % json.dumps(scene["include"]))
    out.append('  "objects": [')
    objs = scene["objects"]
    for i, o in enumerate(objs):
        out.append("    " + json.dumps(o, ensure_ascii=False) + ("," if i < len(objs) - 1 else ""))
    out += ["  ]", "}", ""]
    return "\n".join(out)


class Output:
    """Writes generated files, or with `check` only notes those that differ from what is committed."""

    def __init__(self, check):
        self.check = check
        self.changed = []

    def write_text(self, path, text_):
        if self.check:
            try:
                with open(path) as f:
                    if f.read() != text_:
                        self.changed.append(path)
            except FileNotFoundError:
                self.changed.append(path)
            return
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text_)

    def write(self, path, data):
        self.write_text(path, dumps(data))
