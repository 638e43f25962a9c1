"""A level's scene objects from its design file: the landscape, the roads, the stunt pieces, gates,
props, hazards, scenery, moving obstacles, traffic, the sun and the racing line, all under the
level's root "Level N" (hidden until the level is chosen)."""
import math

from world import course as coursemod
from world.design import Table
from world.scene_json import mesh, obj, r, v3

STYLES = ("meadow", "desert", "snow", "quarry", "city", "cliff", "junkyard", "stadium", "docks")
SURFACE_COLOURS = {"road": [0.24, 0.24, 0.26, 1], "dirt": [0.5, 0.38, 0.26, 1], "concrete": [0.64, 0.63, 0.6, 1],
                   "metal": [0.55, 0.57, 0.6, 1], "wood": [0.55, 0.4, 0.25, 1]}
CONCRETE = "Concrete"   # surfaces that never dent a body: ground, roads, ramps
PROP_LAYER = 8          # small props and coins: not drawn beyond the camera's prop distance
TRAFFIC_LAYER = 9       # the trucks
SCENERY_LAYER = 10      # scenery: not drawn beyond the camera's scenery distance
FOOTBALL_REACH = 3.8    # metres: the square a football's trigger part covers, round its resting place
FOOTBALL_ZONE = 6.0     # metres: the square of a football zone (`items`)
TRAFFIC_CLEARANCE = 25
SIGNAL_SIZE = 4
TRUCK_TRIGGER = 1
RIDE_MARGIN = 0.15      # metres between the wheels and the road when a vehicle is placed


class Mood:
    """The light of a level: time of day, the sun, the sky and the fog (the look reads the rest)."""

    def __init__(self, t: Table):
        self.time_of_day = t.text("timeOfDay", "day", choices=("dawn", "morning", "day", "afternoon", "dusk", "night"))
        self.sun = t.vector("sun", 2, [50.0, 30.0])  # elevation, azimuth in degrees
        self.sun_colour = t.vector("sunColour", 3, [1.0, 0.96, 0.9])
        self.intensity = t.number("intensity", 1.0, lo=0)
        self.ambient = t.number("ambient", 0.35, lo=0)
        self.fog = t.number("fog", 0.0015, lo=0)
        self.sky = t.vector("sky", 3, [0.45, 0.62, 0.85])
        self.horizon = t.vector("horizon", 3, [0.85, 0.9, 0.95])
        self.night = t.flag("night", False)
        t.finish()


class LevelDesign:
    """Everything a level's design file says, checked."""

    def __init__(self, n, t: Table, park=False):
        self.n = n
        self.park = park
        self.path = t.path
        self.name = t.text("name", required=True)
        self.time = 0 if park else t.number("time", required=True, lo=10)
        self.style = t.text("landscape", required=True, choices=STYLES)
        terrain = t.table("terrain")
        self.seed = terrain.integer("seed", n * 101)
        self.relief = terrain.number("relief", 12, lo=0)
        self.feature = terrain.number("feature", 160, lo=10)
        self.roughness = terrain.number("roughness", 0.5, lo=0, hi=1)
        self.ridged = terrain.number("ridged", 0.0, lo=0, hi=1)
        self.rim = terrain.number("rim", 30, lo=0)
        self.rim_width = terrain.number("rimWidth", 70, lo=0)
        self.base = terrain.number("base", -1.0)
        self.margin = terrain.number("margin", 150, lo=40)
        terrain.finish()
        road = t.table("road")
        self.width = road.number("width", 12, lo=6, hi=30)
        self.surface = road.text("surface", "road", choices=tuple(SURFACE_COLOURS))
        self.barriers = road.text("barriers", "none", choices=("none", "both", "left", "right"))
        self.barrier_style = road.text("barrierStyle", "rail", choices=("rail", "fence", "wall"))
        self.kit = road.text("kit", "wood", choices=("wood", "metal", "concrete"))
        self.kit_colour = road.vector("kitColour", 3, [0.85, 0.8, 0.7]) + [1.0]
        road.finish()
        self.mood = Mood(t.table("mood"))
        course = t.table("course", required=True)
        self.route = course.text("route", required=True)
        course.finish()
        self.traffic = []
        for tr in t.tables("traffic"):
            self.traffic.append(dict(at=tr.number("at", required=True), length=tr.number("length", 160, lo=40),
                                     side=tr.text("side", "left", choices=("left", "right")), offset=tr.number("offset", 45, lo=20),
                                     depth=tr.number("depth", 30, lo=16), trucks=tr.integer("trucks", 1, lo=1)))
            tr.finish()
        self.scatter = []
        for sc in t.tables("scatter"):
            self.scatter.append(dict(kind=sc.text("kind", required=True, choices=tuple(coursemod.SCENERY_KINDS)),
                                     count=sc.integer("count", required=True, lo=1), clear=sc.number("clear", 25, lo=0)))
            sc.finish()
        t.finish(known_subtables=("terrain", "road", "mood", "course"))


class LevelWriter:
    def __init__(self, design: LevelDesign, origin):
        self.d = design
        self.n = design.n
        self.prefix = "l%d" % design.n
        self.ox, self.oz = origin
        self.course = coursemod.Course(design.path, design.route, width=design.width, surface=design.surface,
                                       barriers=(design.barriers, design.barrier_style), seed=design.seed)
        fin = self.course.gates[-1]
        if design.park:  # the park's objects are placed from its start, and shown from the first
            start = self.course.samples[0]
            self.fx, self.fy, self.fz = start.x, start.y, start.z
            self.prefix = self.root = "park"
            self.objects = [obj(self.root, "Park", pos=v3(self.ox + self.fx, self.fy, self.oz + self.fz))]
        else:
            self.fx, self.fy, self.fz = fin["x"], fin["y"], fin["z"]
            self.root = self.prefix
            self.objects = [obj(self.root, "Level %d" % self.n, tag="EndPoint", active=False,
                                pos=v3(self.ox + self.fx, self.fy, self.oz + self.fz))]
        self.counter = 0
        self.checkpoints = []
        self.finish = None
        self.roads = []

    # -- placing -----------------------------------------------------------------------------------
    def local(self, x, y, z):
        return v3(x - self.fx, y - self.fy, z - self.fz)

    def add(self, kind, name, x, z, y=0.0, heading=0.0, parent=None, **kw):
        self.counter += 1
        id_ = "%s%s%d" % (self.prefix, kind, self.counter)
        o = obj(id_, name, parent=parent or self.root, pos=self.local(x, y, z), rot=v3(0, heading, 0), **kw)
        self.objects.append(o)
        return id_

    def add_part(self, parent_id, kind, name, **kw):
        self.counter += 1
        id_ = "%s%s%d" % (self.prefix, kind, self.counter)
        self.objects.append(obj(id_, name, parent=parent_id, **kw))
        return id_

    def bounds(self):
        c = self.course
        xs = [s.x for s in c.samples] + [p["x"] for p in c.pieces] + [z["x"] for z in c.zones]
        zs = [s.z for s in c.samples] + [p["z"] for p in c.pieces] + [z["z"] for z in c.zones]
        for tr in self.traffic_loops():
            xs += [p[0] for p in tr["corners"]]
            zs += [p[1] for p in tr["corners"]]
        m = self.d.margin
        return min(xs) - m, max(xs) + m, min(zs) - m, max(zs) + m

    # -- the build ---------------------------------------------------------------------------------
    def build(self):
        self.sun()
        self.ribbons()
        self.traffic()
        self.terrain()
        self.pieces()
        self.gates()
        self.dress()
        self.zones()
        self.water()
        self.movers()
        self.scenery()
        self.racing_line()
        return self.objects

    def sun(self):
        m = self.d.mood
        self.add("sun", "Sun", self.fx, self.fz, y=self.fy, light={"colour": m.sun_colour + [1.0], "intensity": m.intensity,
                                                                   "ambient": m.ambient})
        self.objects[-1]["transform"]["rotation"] = v3(m.sun[0], m.sun[1], 0)
        # The sky and the fog of the mood; at night the clouds thin out and the stars show.
        self.add("sky", "Sky", self.fx, self.fz, y=self.fy, sky={
            "zenith": m.sky + [1.0], "horizon": m.horizon + [1.0], "fogDensity": m.fog,
            "clouds": 0.2 if m.night else 0.45, "night": m.night})
        # After dark the street lamps light the road (the renderer takes the few nearest the camera).
        if m.night or m.time_of_day == "dusk":
            for x, y, z in self.course.lamps:
                self.add("lamp", "Lamp Light", x, z, y=y + 6.8, light={
                    "type": "Point", "colour": [1.0, 0.82, 0.55, 1.0], "intensity": 2.2, "range": 16})

    def ribbons(self):
        c = self.course
        for k, rb in enumerate(c.ribbons):
            if len(rb.samples) < 2:
                continue
            pts = [c.samples[i] for i in rb.samples]
            x0, y0, z0 = pts[0].x, pts[0].y, pts[0].z
            widths = [r(s.width) for s in pts]
            banks = [r(s.bank) for s in pts]
            fields = {"points": [v3(s.x - x0, s.y - y0, s.z - z0) for s in pts],
                      "widths": [widths[0]] if len(set(widths)) == 1 else widths,
                      "surface": rb.surface, "colour": SURFACE_COLOURS[rb.surface], "markings": rb.surface == "road"}
            if any(banks):
                fields["banks"] = banks
            if rb.raised:
                fields.update(raised=True, pillarDepth=r(rb.pillar), thickness=rb.thickness)
            if rb.spans:
                fields["barriers"] = [{"from": a, "to": b, "side": s.capitalize(), "style": st} for a, b, s, st in rb.spans]
            rid = self.add("road", "Road", x0, z0, y=y0, tag=CONCRETE, behaviours=[{"class": "RoadRibbon", "fields": fields}])
            self.objects[-1]["transform"].pop("rotation")
            self.roads.append(rid)

    def terrain(self):
        d = self.d
        lo_x, hi_x, lo_z, hi_z = self.bounds()
        size = [hi_x - lo_x, hi_z - lo_z]
        spacing = max(3.0, max(size) / 190)
        ys = [s.y for s in self.course.samples]
        base = sorted(ys)[len(ys) // 2] + d.base
        shapes = []
        for sh in self.course.shapes:
            rec = {"kind": sh["kind"], "points": [v3(p[0] - lo_x, p[1], p[2] - lo_z) for p in sh["points"]]}
            for k in ("size", "heading", "height", "radius", "blend"):
                if k in sh:
                    rec[k] = [r(v) for v in sh[k]] if isinstance(sh[k], list) else r(sh[k])
            shapes.append(rec)
        fields = {"size": [r(size[0]), r(size[1])], "spacing": r(spacing), "seed": d.seed, "style": d.style, "baseHeight": r(base),
                  "relief": d.relief, "featureSize": d.feature, "roughness": d.roughness, "ridged": d.ridged, "rim": d.rim,
                  "rimWidth": d.rim_width, "shoulder": r(max(4.0, spacing * 1.5)), "shapes": shapes,
                  "roads": ["#" + rid for rid in self.roads]}
        tid = self.add("terrain", "Terrain", lo_x, lo_z, y=0, tag=CONCRETE, behaviours=[{"class": "Terrain", "fields": fields}])
        self.objects[-1]["transform"].pop("rotation")
        # Below the land, the end of any fall: a fail zone under the whole level.
        floor = min(ys) - d.relief - 45
        self.add("abyss", "WorldFloor", (lo_x + hi_x) / 2, (lo_z + hi_z) / 2, y=floor, tag="Fail",
                 collider={"shape": "Box", "isTrigger": True, "size": v3(size[0] + 600, 10, size[1] + 600)})
        self.terrain_id = tid

    # -- stunt pieces ------------------------------------------------------------------------------
    def pieces(self):
        kit = {"wood": "wood", "metal": "metal", "concrete": "concrete"}[self.d.kit]
        for p in self.course.pieces:
            kind = p["kind"]
            material = "metal" if kind == "loop" else "concrete" if kind == "halfpipe" else kit
            # The loop and the half-pipe are poured and plated in plain grey; the ramps wear the kit's colour.
            colour = [0.7, 0.72, 0.76, 1] if kind == "loop" else [0.62, 0.63, 0.66, 1] if kind == "halfpipe" else self.d.kit_colour
            friction = 0.0 if kind == "loop" else 0.9
            name = {"kicker": "Kicker", "tabletop": "TableTop", "landing": "Landing", "loop": "Loop", "halfpipe": "HalfPipe",
                    "platform": "Platform"}[kind]
            self.add("piece", name, p["x"], p["z"], y=p["y"] + 0.01, heading=p["heading"], tag=CONCRETE,
                     collider={"shape": "Mesh", "friction": friction}, **mesh(kind, v3(*p["size"]), colour, material))

    def gates(self):
        if self.d.park:
            return
        gates = self.course.gates
        for k, g in enumerate(gates, 1):
            w = g["width"] + 2
            if g["kind"] == "checkpoint":
                gid = self.add("cp", "CheckPoint %d" % k, g["x"], g["z"], y=g["y"], heading=g["heading"], tag="CheckPoint", active=(k == 1),
                               collider={"shape": "Box", "isTrigger": True, "center": v3(0, 2.5, 0), "size": v3(w, 5, 3)},
                               **mesh("gate", v3(w, 6, 1), [0.1, 0.8, 1, 1]))
                self.checkpoints.append(gid)
            else:
                self.finish = self.add("fin", "Finish", g["x"], g["z"], y=g["y"], heading=g["heading"], tag="Finish", active=(len(gates) == 1),
                                       collider={"shape": "Box", "isTrigger": True, "center": v3(0, 2.5, 0), "size": v3(w + 2, 5, 3)},
                                       **mesh("gate", v3(w + 2, 7, 1), [1, 0.85, 0.1, 1]))

    # -- props -------------------------------------------------------------------------------------
    def solid_prop(self, kind, name, x, z, y, tag, mass, solid, reach, heading=0.0, **kw):
        """A prop resting kinematic until struck, with a solid collider (so that once let go it rolls
        and lands) and a larger trigger part of its tag, met a moment before the solid one."""
        pid = self.add(kind, name, x, z, y=y, heading=heading, tag=tag, layer=PROP_LAYER,
                       rigidbody={"mass": mass, "isKinematic": True}, collider=solid, **kw)
        self.add_part(pid, kind + "t", name + "Trigger", tag=tag, layer=PROP_LAYER, collider=dict(reach, isTrigger=True))
        return pid

    def dress(self):
        resting = []
        props = sorted(self.course.props, key=lambda p: 0 if p["kind"] == "football" else 1)
        for p in props:
            kind, x, y, z, h = p["kind"], p["x"], p["y"], p["z"], p["heading"]
            rx, rz = math.cos(math.radians(h)), -math.sin(math.radians(h))
            if kind == "coin":
                lift = p.get("height") or 1.0
                spin = {"class": "Rotator", "fields": {"curve": [[0, 3], [1, 3]], "speed": 1}}
                # In the park a coin is a marker that the car collects (it hides and is counted).
                behaviours = [spin, {"class": "NextPosition"}] if self.d.park else [spin]
                cid = self.add("coin", "Coin", x, z, y=y + lift, tag="coin", layer=PROP_LAYER,
                               collider={"shape": "Box", "isTrigger": True, "center": v3(0, 0.25, 0), "size": v3(3, 2.4, 3)},
                               behaviours=behaviours)
                self.objects.append(obj(cid + "face", "CoinFace", parent=cid, layer=PROP_LAYER, rot=[90, 0, 0],
                                        **mesh("cylinder", v3(1.0, 0.15, 0), [1, 0.85, 0.1, 1])))
            elif kind == "ball":
                self.solid_prop("ball", "Ball", x, z, y + 0.9, "ball", 5, {"shape": "Sphere", "radius": 0.9, "friction": 0.5, "restitution": 0.45},
                                {"shape": "Box", "center": v3(0, 0.3, 0), "size": v3(4.4, 2.4, 4.4)},
                                **mesh("sphere", v3(1.8, 0, 0), [0.95, 0.95, 0.95, 1]))
            elif kind == "breakbox":
                self.add("bb", "BreakBox", x, z, y=y + 0.9, heading=h, tag="breakbox", layer=PROP_LAYER,
                         collider={"shape": "Box", "isTrigger": True, "size": v3(1.8, 1.8, 1.8)},
                         **mesh("box", v3(1.8, 1.8, 1.8), [0.6, 0.4, 0.2, 1], "crate"))
            elif kind in ("bottles", "boxes", "pipes", "vlc"):
                tag, size, mass, colour, shape, material = {
                    "bottles": ("bottle", [0.3, 0.9, 0.3], 2, [0.2, 0.7, 0.3, 1], "cylinder", None),
                    "boxes": ("box", [1.0, 1.0, 1.0], 15, [0.7, 0.55, 0.3, 1], "box", "crate"),
                    "pipes": ("pipe", [0.7, 2.5, 0.7], 25, [0.5, 0.5, 0.55, 1], "cylinder", "metal"),
                    "vlc": ("vlc", [1.2, 1.2, 1.2], 10, [0.9, 0.2, 0.6, 1], "box", None)}[kind]
                for off in (-2.2, 0, 2.2):
                    px, pz = x + rx * off, z + rz * off
                    col = {"shape": "Box", "size": v3(*size)} if shape == "box" else \
                        {"shape": "Capsule", "radius": r(size[0] / 2), "height": r(size[1])}
                    self.add(tag, tag.capitalize(), px, pz, y=y + size[1] / 2 + 0.01, tag=tag, layer=PROP_LAYER,
                             rigidbody={"mass": mass}, collider=col, **mesh(shape, v3(*size), colour, material))
            elif kind == "target":
                self.add("tgt", "Target", x, z, y=y + 1.0, heading=h, tag="target", layer=PROP_LAYER, rigidbody={"mass": 8},
                         collider={"shape": "Box", "size": v3(1.6, 2.0, 0.2)}, **mesh("box", v3(1.6, 2.0, 0.2), [0.9, 0.1, 0.1, 1]))
            elif kind == "football":
                resting.append((x, z))
                self.solid_prop("fb", "Football", x, z, y + 0.6, "football", 0.5,
                                {"shape": "Sphere", "radius": 0.6, "friction": 0.5, "restitution": 0.6},
                                {"shape": "Box", "center": v3(0, 0.4, 0), "size": v3(FOOTBALL_REACH, 2.0, FOOTBALL_REACH)},
                                **mesh("sphere", v3(1.2, 0, 0), [1, 1, 1, 1]))
                # Its zone lies further along the road, clear of the ball, so the ball waits for the car.
                fx, fz = math.sin(math.radians(h)), math.cos(math.radians(h))
                zx, zz = x + fx * 9, z + fz * 9
                reach = (FOOTBALL_REACH + FOOTBALL_ZONE) / 2 + 0.5
                if any(abs(zx - a) < reach and abs(zz - b) < reach for a, b in resting):
                    raise SystemExit("%s: a football zone overlaps a football" % self.d.path)
                self.add("items", "FootballZone", zx, zz, y=y + 1.0, collider={"shape": "Box", "isTrigger": True,
                                                                             "size": v3(FOOTBALL_ZONE, 2, FOOTBALL_ZONE)},
                         behaviours=[{"class": "items"}])
            elif kind == "cards":
                # The stack's trigger reaches 8 m back along the road: the pieces are let go before the car meets them.
                self.add("card", "CardStack", x, z, y=y + 0.6, heading=h, tag="card",
                         collider={"shape": "Box", "isTrigger": True, "center": v3(0, 0, -4), "size": v3(6, 1.2, 9)})
                for i in range(4):
                    off = -1.8 + 1.2 * i
                    self.solid_prop("cards", "Card", x + rx * off, z + rz * off, y + 0.61, "cards", 1,
                                    {"shape": "Box", "size": v3(0.9, 1.2, 0.6), "friction": 0.6},
                                    {"shape": "Box", "size": v3(1.1, 1.2, 2.2)}, heading=h,
                                    **mesh("box", v3(0.9, 1.2, 0.6), [0.95, 0.95, 0.9, 1]))
            elif kind == "barrels":
                b = []
                for k in (-1, 1):
                    off = (p["width"] / 2 + 6) * k
                    bx, bz = x + rx * off, z + rz * off
                    self.add("stand", "BarrelStand", bx, bz, y=y + 1.5, collider={"shape": "Box", "size": v3(2, 3, 2)},
                             **mesh("box", v3(2, 3, 2), [0.4, 0.4, 0.4, 1], "metal"))
                    b.append(self.add("barrel", "Barrel", bx, bz, y=y + 3.8, rigidbody={"mass": 30, "isKinematic": True},
                                      collider={"shape": "Capsule", "radius": 0.6, "height": 1.6},
                                      **mesh("cylinder", v3(1.2, 1.6, 0), [0.8, 0.2, 0.1, 1])))
                self.add("bf", "BarrelZone", x, z, y=y + 1.5, heading=h, collider={"shape": "Box", "isTrigger": True,
                                                                                 "size": v3(p["width"] + 14, 3, 4)},
                         behaviours=[{"class": "barrelfall", "fields": {"b1": "#" + b[0], "b2": "#" + b[1]}}])
            elif kind == "balloon":
                k = p["number"]
                self.add("bt", "c%db%d" % (k, k), x, z, y=y + 1.5, heading=h, tag="ballon",
                         collider={"shape": "Box", "isTrigger": True, "size": v3(p["width"], 3, 2)})
            elif kind == "nextpos":
                self.add("np", "NextTarget", x, z, y=y + 1.0, heading=h, collider={"shape": "Box", "isTrigger": True, "size": v3(p["width"], 2, 2)},
                         behaviours=[{"class": "NextPosition"}], **mesh("box", v3(1, 0.2, 1), [0.3, 1, 0.3, 1]))
            elif kind == "wall":
                self.crash_wall(p)

    def crash_wall(self, p):
        """A wall of crates across the road, three high: each scores as a box when the car strikes it."""
        h = p["heading"]
        rx, rz = math.cos(math.radians(h)), -math.sin(math.radians(h))
        size = 1.1
        cols = p["columns"]
        for row in range(p["rows"]):
            shift = (row % 2) * size * 0.5
            for c in range(cols - (row % 2)):
                off = (c - (cols - 1) / 2) * size + shift
                self.add("box", "WallCrate", p["x"] + rx * off, p["z"] + rz * off, y=p["y"] + size * (row + 0.5) + 0.01, heading=h,
                         tag="box", layer=PROP_LAYER, rigidbody={"mass": 12}, collider={"shape": "Box", "size": v3(size, size, size)},
                         **mesh("box", v3(size, size, size), [0.75, 0.58, 0.34, 1], "crate"))

    # -- hazards -----------------------------------------------------------------------------------
    def zones(self):
        for zn in self.course.zones:
            tag = zn["kind"]
            name = "FailZone" if tag == "Fail" else "CrashZone"
            sx, sy, sz = zn["size"]
            zid = self.add("fail" if tag == "Fail" else "crash", name, zn["x"], zn["z"], y=zn["y"], heading=zn["heading"], tag=tag,
                           collider={"shape": "Box", "isTrigger": True, "center": v3(0, sy / 2, 0), "size": v3(sx, sy, sz)})
            if zn["look"] == "pad":
                # A striped pad, and a low frame round it: plainly a place not to drive.
                self.add_part(zid, "padlook", "HazardPad", pos=v3(0, 0.3, 0),
                              **mesh("box", v3(sx, 0.12, sz), [0.95, 0.75, 0.1, 1] if tag == "Fail" else [0.9, 0.15, 0.1, 1], "hazard"))
            elif zn["look"] == "pit":
                self.add_part(zid, "pitlook", "PitFloor", pos=v3(0, 0.05, 0), **mesh("box", v3(sx, 0.1, sz), [0.16, 0.13, 0.11, 1], "dirt"))

    def water(self):
        for w in self.course.water:
            self.add("water", "Water", w["x"], w["z"], y=w["y"], heading=w["heading"],
                     **mesh("plane", v3(w["size"][0], 0, w["size"][1]), [0.2, 0.42, 0.55, 0.82], "water"))

    def movers(self):
        for m in self.course.movers:
            h, w = m["heading"], m["width"]
            rx, rz = math.cos(math.radians(h)), -math.sin(math.radians(h))
            if m["kind"] == "hammer":
                # A gantry across the road, and a hammer hanging over one half, swinging along it.
                for k in (-1, 1):
                    px, pz = m["x"] + rx * k * (w / 2 + 1), m["z"] + rz * k * (w / 2 + 1)
                    self.add("post", "GantryPost", px, pz, y=m["y"] + 4, heading=h, collider={"shape": "Box", "size": v3(0.8, 8, 0.8)},
                             **mesh("box", v3(0.8, 8, 0.8), [0.85, 0.7, 0.1, 1], "hazard"))
                self.add("beam", "GantryBeam", m["x"], m["z"], y=m["y"] + 8.2, heading=h,
                         **mesh("box", v3(w + 3, 0.7, 0.8), [0.85, 0.7, 0.1, 1], "hazard"))
                side = m["side"] * w * 0.25
                pid = self.add("hammer", "Hammer", m["x"] + rx * side, m["z"] + rz * side, y=m["y"] + 7.8, heading=h,
                               behaviours=[{"class": "Oscillator", "fields": {"motion": "Swing", "axis": [1, 0, 0], "amplitude": 55,
                                                                              "period": 2.8}}])
                self.add_part(pid, "rod", "HammerRod", pos=v3(0, -2.8, 0), **mesh("box", v3(0.3, 5.6, 0.3), [0.3, 0.3, 0.32, 1], "metal"))
                self.add_part(pid, "head", "HammerHead", pos=v3(0, -6.2, 0), collider={"shape": "Box", "size": v3(2.4, 1.8, 1.8)},
                              **mesh("box", v3(2.4, 1.8, 1.8), [0.7, 0.15, 0.1, 1], "metal"))
            elif m["kind"] == "spinner":
                px, pz = m["x"] + rx * m["side"] * (w / 2 + 0.6), m["z"] + rz * m["side"] * (w / 2 + 0.6)
                self.add("post", "SpinnerPost", px, pz, y=m["y"] + 1.2, collider={"shape": "Box", "size": v3(1, 2.4, 1)},
                         **mesh("cylinder", v3(1, 2.4, 0), [0.85, 0.7, 0.1, 1], "hazard"))
                reach = w / 2 - 1.2
                sid = self.add("spin", "Spinner", px, pz, y=m["y"] + 1.6,
                               behaviours=[{"class": "Oscillator", "fields": {"motion": "Spin", "axis": [0, 1, 0], "period": 3.2}}])
                self.add_part(sid, "arm", "SpinnerArm", pos=v3(0, 0, 0), collider={"shape": "Box", "size": v3(reach * 2, 0.5, 0.6)},
                              **mesh("box", v3(reach * 2, 0.5, 0.6), [0.8, 0.15, 0.1, 1], "hazard"))
            elif m["kind"] == "crusher":
                for k in (-1, 1):
                    px, pz = m["x"] + rx * k * 3.2, m["z"] + rz * k * 3.2
                    self.add("post", "CrusherPost", px, pz, y=m["y"] + 4, heading=h, **mesh("box", v3(0.8, 8, 0.8), [0.3, 0.3, 0.32, 1], "metal"))
                self.add("crusher", "Crusher", m["x"], m["z"], y=m["y"] + 4.4, heading=h, collider={"shape": "Box", "size": v3(5, 2.6, 5)},
                         behaviours=[{"class": "Oscillator", "fields": {"motion": "Slide", "axis": [0, 1, 0], "amplitude": 2.2, "period": 3.0}}],
                         **mesh("box", v3(5, 2.6, 5), [0.95, 0.75, 0.1, 1], "hazard"))

    # -- scenery -----------------------------------------------------------------------------------
    def scenery(self):
        c = self.course
        items = list(c.scenery)
        lo_x, hi_x, lo_z, hi_z = self.bounds()
        yards = []
        for tr in self.traffic_loops():
            xs, zs = [p[0] for p in tr["corners"]], [p[1] for p in tr["corners"]]
            yards.append((min(xs), max(xs), min(zs), max(zs)))
        for sc in self.d.scatter:
            kind = coursemod.SCENERY_KINDS[sc["kind"]]
            placed = tries = 0
            while placed < sc["count"] and tries < sc["count"] * 40:
                tries += 1
                x = c.rng.uniform(lo_x + 40, hi_x - 40)
                z = c.rng.uniform(lo_z + 40, hi_z - 40)
                if not c.clear_of_roads(x, z, sc["clear"]):
                    continue
                if any(math.hypot(x - q["x"], z - q["z"]) < kind["spacing"] for q in items):
                    continue
                if any(math.hypot(x - p["x"], z - p["z"]) < 30 for p in c.pieces + c.zones):
                    continue
                if any(yard[0] - 12 <= x <= yard[1] + 12 and yard[2] - 12 <= z <= yard[3] + 12 for yard in yards):
                    continue  # the trucks' yards stay clear
                items.append(coursemod.make_scenery(sc["kind"], x, z, c.rng.uniform(0, 360), c.rng))
                placed += 1
        if not items:
            return
        recs = []
        for it in items:
            rec = {"shape": it["shape"], "position": v3(it["x"] - self.fx, -it.get("sink", 0.0), it["z"] - self.fz),
                   "heading": r(it["heading"]), "size": v3(*it["size"]), "colour": [r(v) for v in it["colour"]]}
            if it.get("material"):
                rec["material"] = it["material"]
            if it.get("solid"):
                rec["solid"] = v3(*it["solid"])
            recs.append(rec)
        self.add("scenery", "Scenery", self.fx, self.fz, y=self.fy, layer=SCENERY_LAYER,
                 behaviours=[{"class": "Scenery", "fields": {"items": recs}}])
        self.objects[-1]["transform"].pop("rotation")

    # -- the autopilot's line ----------------------------------------------------------------------
    def racing_line(self):
        pts = self.course.line
        self.add("line", "RacingLine", self.fx, self.fz, y=self.fy, behaviours=[{"class": "RacingLine", "fields": {
            "points": [v3(p[0] - self.fx, p[1] - self.fy, p[2] - self.fz) for p in pts],
            "speeds": [r(p[3]) for p in pts]}}])
        self.objects[-1]["transform"].pop("rotation")

    # -- traffic -----------------------------------------------------------------------------------
    def traffic_loops(self):
        loops = []
        c = self.course
        for tr in self.d.traffic:
            sign = -1 if tr["side"] == "left" else 1
            a, b = c.at(tr["at"]), c.at(tr["at"] + tr["length"])
            corners = [a.beside(sign * tr["offset"]), b.beside(sign * tr["offset"]), b.beside(sign * (tr["offset"] + tr["depth"])),
                       a.beside(sign * (tr["offset"] + tr["depth"]))]
            loops.append(dict(corners=corners, y=a.y, trucks=tr["trucks"]))
        return loops

    def traffic(self):
        for t_index, tr in enumerate(self.traffic_loops()):
            corners, y = tr["corners"], tr["y"]
            for k, (a, b) in enumerate(zip(corners, corners[1:] + corners[:1])):
                for i in range(11):
                    p = (a[0] + (b[0] - a[0]) * i / 10, a[1] + (b[1] - a[1]) * i / 10)
                    if not self.course.clear_of_roads(p[0], p[1], TRAFFIC_CLEARANCE - 6):
                        raise SystemExit("%s: traffic loop %d edge %d passes within %d m of the road" % (self.d.path, t_index + 1, k, TRAFFIC_CLEARANCE))
            # The trucks' own yard road: a flat circuit through the corners.
            x0, z0 = corners[0]
            pts = []
            for (ax, az), (bx, bz) in zip(corners, corners[1:] + corners[:1]):
                n = max(2, int(math.hypot(bx - ax, bz - az) / 6))
                pts += [v3(ax + (bx - ax) * i / n - x0, 0, az + (bz - az) * i / n - z0) for i in range(n)]
            rid = self.add("road", "YardRoad", x0, z0, y=y, tag=CONCRETE, behaviours=[{"class": "RoadRibbon", "fields": {
                "points": pts, "widths": [8], "closed": True, "surface": "concrete", "colour": SURFACE_COLOURS["concrete"],
                "markings": False, "kerbRadius": 0}}])
            self.objects[-1]["transform"].pop("rotation")
            self.roads.append(rid)
            group = self.add("traffic", "Traffic", x0, z0, y=y + 0.02)
            self.objects[-1]["transform"].pop("rotation")
            waypoints = []
            for k, (x, z) in enumerate(corners):
                wid = "%strafficwp%d_%d" % (self.prefix, t_index, k)
                self.objects.append(obj(wid, "Signal %d" % (k + 1), parent=group, tag="signal", pos=v3(x - x0, 0, z - z0),
                                        collider={"shape": "Box", "isTrigger": True, "center": v3(0, 1.7, 0), "size": v3(SIGNAL_SIZE, 3, SIGNAL_SIZE)}))
                waypoints.append("#" + wid)
            n = len(corners)
            for t in range(tr["trucks"]):
                edge = (t * n) // tr["trucks"]
                (ax, az), (bx, bz) = corners[edge], corners[(edge + 1) % n]
                heading = math.degrees(math.atan2(bx - ax, bz - az))
                tid = self.add("truck", "Truck %d" % (t + 1), (ax + bx) / 2, (az + bz) / 2, y=y + 0.02, heading=heading, layer=TRAFFIC_LAYER,
                               collider={"shape": "Box", "isTrigger": True, "center": v3(0, 1.7, 0), "size": v3(TRUCK_TRIGGER, 3, TRUCK_TRIGGER)},
                               behaviours=[{"class": "WayPointsCSharp", "fields": {
                                   "targetPoints": "#" + group, "waypoints": waypoints, "WPindexPointer": (edge + 1) % n}}])
                self.objects.append(obj(tid + "body", "TruckBody", parent=tid, tag="Truck", layer=TRAFFIC_LAYER, pos=v3(0, 1.6, -0.9),
                                        collider={"shape": "Box", "size": v3(2.5, 2.8, 5.4)},
                                        **mesh("box", v3(2.5, 2.8, 5.4), [0.85, 0.85, 0.8, 1], "container")))
                self.objects.append(obj(tid + "cab", "TruckCab", parent=tid, layer=TRAFFIC_LAYER, pos=v3(0, 1.3, 2.7),
                                        collider={"shape": "Box", "size": v3(2.4, 2.2, 1.8)},
                                        **mesh("box", v3(2.4, 2.2, 1.8), [0.2, 0.3, 0.7 - 0.3 * t, 1])))

    # -- what the level controller needs -----------------------------------------------------------
    def record(self):
        return {"levelno": str(self.n), "startPoint": "#spawn%d" % self.n, "checkPoints": ["#" + c for c in self.checkpoints],
                "EndPoint": "#" + self.finish, "levelTime": self.d.time}

    def spawn(self):
        s = self.course.samples[0]
        return self.ox + s.x, s.y, self.oz + s.z, s.heading

    def extent_x(self):
        lo_x, hi_x, _, _ = self.bounds()
        return lo_x, hi_x
