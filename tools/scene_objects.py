"""Small builders of scene-file objects (content/scenes/README.md), shared by the scene generators."""


def r(v):
    return round(float(v), 3)


def v3(x, y, z):
    return [r(x), r(y), r(z)]


def obj(id_, name, parent=None, tag=None, active=None, pos=None, rot=None, scale=None, layer=None, **comps):
    o = {"id": id_, "name": name}
    if tag:
        o["tag"] = tag
    if layer:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if parent:
        o["parent"] = "#" + parent
    t = {}
    if pos is not None:
        t["position"] = pos
    if rot is not None:
        t["rotation"] = rot
    if scale is not None:
        t["scale"] = scale
    if t:
        o["transform"] = t
    o.update(comps)
    return o


def mesh(shape, size, colour, material=None):
    renderer = {"colour": colour}
    if material:
        renderer["material"] = material
    return {"mesh": {"shape": shape, "size": size}, "renderer": renderer}
