"""The vehicles' design files (content/design/vehicles/N-name.toml), and the scene objects that list
the vehicles outside "GamePlay": the garage's display vehicles, names and prices in "Main Menu" and
the vehicle lists of "FreeMode"."""
import json
import os

from world import design
from world.scene_json import v3

TUNING_KEYS = ("mass", "engineForce", "reverseForce", "brakeForce", "topSpeed", "reverseTopSpeed", "steeringAngle",
               "highSpeedSteering", "steeringSpeed", "frontWheelDrive", "allWheelDrive", "halfTrack", "frontAxle", "rearAxle",
               "connectionHeight", "wheelRadius", "wheelWidth", "suspensionRestLength", "suspensionTravel", "suspensionStiffness",
               "suspensionCompression", "suspensionRelaxation", "maxSuspensionForce", "wheelFriction", "rollInfluence", "downforce")
SOUND_KEYS = ("engineClip", "idlePitch", "topPitch", "gears", "thumpPitch")
DEFAULT_TUNING = dict(connectionHeight=0.1, suspensionRestLength=0.35, wheelRadius=0.38, wheelWidth=0.28)


def load():
    """The vehicles in garage order, each as {name, title, price, size, colour, look, tuning, sound}."""
    out = []
    for path in design.files("vehicles"):
        t = design.load(path)
        body = t.table("body", required=True)
        v = dict(name=t.text("name", required=True), title=t.text("title", required=True), price=t.integer("price", 0, lo=0),
                 size=body.vector("size", 3, required=True), colour=body.vector("paint", 3, required=True) + [1])
        look = t.table("look", required=True)
        v["look"] = dict(body=look.text("body", required=True), box=look.vector("box", 3, required=True),
                         clearance=look.number("clearance", required=True, lo=0), tyre=look.number("tyre", required=True, lo=0.05),
                         rim=look.vector("rim", 3, required=True) + [1], garage=look.number("garage", 1.0, lo=0.1, hi=1.0))
        look.finish()
        body.finish()
        tuning = t.table("tuning", required=True)
        v["tuning"] = {}
        for k in tuning.data:
            if k not in TUNING_KEYS:
                tuning.fail(k, "unknown key (components/vehicle/VehicleTuning.h lists them)")
            value = tuning.raw(k)
            if not isinstance(value, (int, float)):
                tuning.fail(k, "expects a number or true/false, got %r" % (value,))
            v["tuning"][k] = value
        sound = t.table("sound", required=True)
        v["sound"] = {}
        for k in sound.data:
            if k not in SOUND_KEYS:
                sound.fail(k, "unknown key (game/vehicle/VehicleSound.h lists them)")
            v["sound"][k] = sound.raw(k)
        t.finish(known_subtables=("body", "look", "tuning", "sound"))
        out.append(v)
    if not out:
        raise design.DesignError(os.path.join(design.DESIGN, "vehicles"), None, "no vehicles")
    if out[0]["price"] != 0:
        raise design.DesignError(design.files("vehicles")[0], "price", "the first vehicle is always owned: its price is 0")
    return out


def ride_height(v):
    """Metres from the vehicle's origin down to the road when it rests on its wheels."""
    t = dict(DEFAULT_TUNING)
    t.update(v["tuning"])
    return -(t["connectionHeight"] - t["suspensionRestLength"] - t["wheelRadius"])


# -- Main Menu: the garage ------------------------------------------------------------------------
def garage_names(vehicles):
    """The garage's name line for each vehicle (its display car is in prefabs/garage_vehicles.json)."""
    names = []
    for n, v in enumerate(vehicles, 1):
        nm = {"id": "vehicleName%d" % n, "name": "Vehicle Name %d" % n, "parent": "#garagePanel",
              "rect": {"anchor": [0.5, 0.755], "size": [400, 36]}, "text": {"text": v["title"], "fontSize": 26}}
        if n > 1:
            nm["active"] = False
        names.append(nm)
    return names


def replace_group(objects, prefix, new, exact_stems=()):
    """Puts `new` where the objects whose id starts with `prefix` stood (the first of them)."""
    def mine(o):
        return o.get("id", "").startswith(prefix)
    at = next((i for i, o in enumerate(objects) if mine(o)), None)
    if at is None:
        raise SystemExit("no objects '%s*' to replace" % prefix)
    kept = [o for o in objects if not mine(o)]
    before = sum(1 for o in objects[:at] if not mine(o))
    return kept[:before] + new + kept[before:]


def patch_main_menu(path, vehicles, out):
    with open(path) as f:
        scene = json.load(f)
    objs = replace_group(scene["objects"], "vehicleName", garage_names(vehicles))
    for o in objs:
        for b in o.get("behaviours", []):
            if b["class"] == "VehicleSelection":
                f = b["fields"]
                f["vehicleList"] = ["#display%d" % n for n in range(1, len(vehicles) + 1)]
                f["vehicles"] = ["#vehicleName%d" % n for n in range(1, len(vehicles) + 1)]
                f["vehicleprice"] = [v["price"] for v in vehicles]
                for n in range(2, 7):  # the garage's own price fields, vehicles 2 to 6
                    if n <= len(vehicles):
                        f["Vehicle%dPrice" % n] = vehicles[n - 1]["price"]
    scene["objects"] = objs
    from world.scene_json import dumps_one_object_a_line
    out.write_text(path, dumps_one_object_a_line(scene))


# -- FreeMode: the vehicles to drive and follow ---------------------------------------------------
def patch_free_mode(path, vehicles, park_include, out):
    """The free-roam scene keeps its screen, controller and other includes; its vehicles, their lists
    and the park (an included file) come from the design data."""
    with open(path) as f:
        scene = json.load(f)
    cars = ["#car%d" % n for n in range(1, len(vehicles) + 1)]
    others = [i for i in scene.get("include", []) if not i.startswith("prefabs/vehicle_") and i != park_include]
    scene["include"] = ["prefabs/vehicle_%d.json" % n for n in range(1, len(vehicles) + 1)] + [park_include] + others
    objs = [o for o in scene["objects"] if not (o.get("prefab", "").startswith("vehicle_") or o.get("id") in PARK_OWNED)]
    template = next((o for o in scene["objects"] if o.get("prefab", "").startswith("vehicle_")), None)
    dents = template.get("fields", {}) if template else {}
    at = 0
    instances = []
    for n in range(1, len(vehicles) + 1):
        o = {"id": "car%d" % n, "prefab": "vehicle_%d" % n, "active": False}
        if dents:
            o["fields"] = dents
        instances.append(o)
    objs = objs[:at] + instances + objs[at:]
    for o in objs:
        for b in o.get("behaviours", []):
            f = b.get("fields", {})
            if b["class"] == "FreeModeGameManager":
                f["BicycleList"] = list(cars)
                f["vehicles"] = list(cars)
            elif b["class"] == "SmoothFollowCSharp" and "vehicles" in f:
                f["vehicles"] = list(cars)
    scene["objects"] = objs
    out.write(path, scene)


# The free-roam objects the park (prefabs/park.json) now provides.
PARK_OWNED = {"sun", "ground", "deck", "spawn"} | {"ramp%d" % i for i in range(1, 7)} | {"wall%d" % i for i in range(4)} | \
    {"crate%d" % i for i in range(6)} | {"coin%d" % i for i in range(4)} | {"coin%dface" % i for i in range(4)}
