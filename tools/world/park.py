"""The free-roam stunt park (content/design/park.toml): a circuit through every piece of the stunt
kit, built as a level is, shown as soon as "FreeMode" opens, with the coins to collect and the spawn
point "spawn" the free-roam controller places the chosen vehicle at."""
import os

from world import design
from world import vehicles as vehicle_designs
from world.level import LevelDesign, LevelWriter
from world.scene_json import obj, v3

PARK = os.path.join(design.DESIGN, "park.toml")


def park_objects():
    writer = LevelWriter(LevelDesign(0, design.load(PARK), park=True), (0.0, 0.0))
    objects = writer.build()
    sx, sy, sz, heading = writer.spawn()
    ride = max(vehicle_designs.ride_height(v) for v in vehicle_designs.load()) + 0.15
    objects.append(obj("spawn", "Spawn", pos=v3(sx, sy + ride, sz), rot=v3(0, heading, 0)))
    return objects
