"""A level's course from its route script: the road's centre line, the stunt pieces on it, the gates,
props, hazards, scenery and the shaping of the land, and the racing line the autopilot drives.

The route script is one command a line (see content/design/README.md for the whole list):
    straight 60 climb 4          # 60 m ahead, rising 4 m (eased)
    turn 90 40 bank 12           # 90 degrees right on a 40 m radius, banked 12 degrees
    gap 14                       # a jump over a 14 m pit
    checkpoint
Positions are in the level's own space: the route starts at the origin heading +Z (heading 0),
headings turn right (towards +X) as they grow, heights are Y.
"""
import math
import random

STEP = 2.5            # metres between points of the centre line
G = 9.81
SLOWEST_CRUISE = 23.0  # m/s: what the slowest vehicle's autopilot holds flat out (bench/level_bench)


class CourseError(SystemExit):
    pass


def ease(t):
    return 0.5 - 0.5 * math.cos(math.pi * min(max(t, 0.0), 1.0))


def bump(t, edge=0.25):
    """0 at the ends, 1 in the middle: eased in over the first `edge`, out over the last."""
    if t < edge:
        return ease(t / edge)
    if t > 1 - edge:
        return ease((1 - t) / edge)
    return 1.0


class Sample:
    __slots__ = ("x", "y", "z", "heading", "width", "bank", "surface", "dist", "raised", "line", "speed", "ribbon")

    def __init__(self, **kw):
        for k in self.__slots__:
            setattr(self, k, kw.get(k))

    def forward(self):
        h = math.radians(self.heading)
        return math.sin(h), math.cos(h)

    def right(self):
        h = math.radians(self.heading)
        return math.cos(h), -math.sin(h)

    def beside(self, side, ahead=0.0):
        """The ground point `side` metres to the right (negative: left) and `ahead` metres on."""
        fx, fz = self.forward()
        rx, rz = self.right()
        return self.x + rx * side + fx * ahead, self.z + rz * side + fz * ahead


class Ribbon:
    def __init__(self, surface, raised, barriers):
        self.samples = []   # indices into Course.samples
        self.surface = surface
        self.raised = raised
        self.spans = []     # (first sample position in this ribbon, last, side, style)
        self.thickness = 0.9
        self.pillar = 8.0
        self.clearance = 0.4
        self.barrier_state = barriers  # (sides, style) at the start


class Course:
    """Runs a route script. `style` picks the scenery's look; `road` holds the level's road defaults."""

    def __init__(self, path, script, width=12.0, surface="road", barriers=("none", "rail"), seed=1):
        self.path = path
        self.samples = []
        self.ribbons = []
        self.pieces = []     # dict(kind, x, y, z, heading, size, ...)
        self.gates = []      # dict(kind, x, y, z, heading, width, dist)
        self.props = []      # dict(kind, x, y, z, heading, ...)
        self.zones = []      # dict(kind "Fail"/"GameOver", x, y, z, heading, size, look)
        self.scenery = []    # dict(shape, x, z, heading, size, colour, material, solid, y)
        self.shapes = []     # terrain shapes: dict(kind, points, size, heading, height, radius, blend)
        self.line = []       # racing line: [x, y, z, speed]
        self.movers = []     # swinging and spinning obstacles: dict(...)
        self.water = []      # dict(x, y, z, size, heading)
        self.lamps = []
        self.x = self.z = self.y = 0.0
        self.heading = 0.0
        self.dist = 0.0
        self.width = width
        self.surface = surface
        self.sides, self.style = barriers
        self.line_offset = 0.0
        self.raised = False
        self.rng = random.Random(seed)
        self.finished = False
        self.lineno = 0
        self.ribbon = None
        self._start_ribbon()
        self._emit(0.0)
        for n, raw in enumerate(script.split("\n"), 1):
            self.lineno = n
            text_ = raw.split("#", 1)[0].strip()
            if not text_:
                continue
            words = text_.split()
            handler = getattr(self, "cmd_" + words[0], None)
            if not handler:
                self.fail("unknown command '%s'" % words[0])
            if self.finished:
                self.fail("nothing may follow 'finish'")
            handler(Args(self, words))
        if not self.finished:
            self.lineno = len(script.split("\n"))
            self.fail("the route never reaches 'finish'")
        self._close_barriers()
        self._racing_line()

    # -- errors and words ------------------------------------------------------------------------
    def fail(self, message):
        raise CourseError("%s: route line %d: %s" % (self.path, self.lineno, message))

    # -- the centre line ----------------------------------------------------------------------------
    def _start_ribbon(self, share=False):
        last = self.samples[-1] if self.samples else None
        self.ribbon = Ribbon(self.surface, self.raised, (self.sides, self.style))
        self.ribbons.append(self.ribbon)
        self._barrier_from = {}
        if self.sides != "none":
            self._open_barrier()
        if share and last is not None:
            last_index = len(self.samples) - 1
            self.ribbon.samples.append(last_index)

    def _open_barrier(self):
        self._barrier_from = {"sides": self.sides, "style": self.style, "at": len(self.ribbon.samples)}

    def _close_barrier(self):
        b = self._barrier_from
        if b and b["sides"] != "none":
            last = len(self.ribbon.samples) - 1
            if last > b["at"]:
                self.ribbon.spans.append((b["at"], last, b["sides"], b["style"]))
        self._barrier_from = {}

    def _close_barriers(self):
        self._close_barrier()

    def _emit(self, bank):
        s = Sample(x=self.x, y=self.y, z=self.z, heading=self.heading, width=self.width, bank=bank, surface=self.surface,
                   dist=self.dist, raised=self.raised, line=self.line_offset, speed=0.0, ribbon=len(self.ribbons) - 1)
        self.samples.append(s)
        self.ribbon.samples.append(len(self.samples) - 1)
        return s

    def here(self):
        return self.samples[-1]

    def _advance(self, length, turn=0.0, climb=0.0, bank=0.0, profile=None):
        """Moves the pen `length` metres, turning `turn` degrees and rising `climb` metres on the way
        (both eased), banked by `bank` degrees in the middle. `profile(t)` overrides the height."""
        if length <= 0:
            return
        n = max(1, int(math.ceil(length / STEP)))
        y0, h0 = self.y, self.heading
        ds = length / n
        for i in range(1, n + 1):
            t = i / n
            dh = turn / n
            h_mid = math.radians(self.heading + dh / 2)
            chord = ds if abs(dh) < 1e-9 else 2 * (ds / math.radians(abs(dh))) * math.sin(math.radians(abs(dh)) / 2)
            self.x += math.sin(h_mid) * chord
            self.z += math.cos(h_mid) * chord
            self.heading = h0 + turn * t
            self.y = profile(t) if profile else y0 + climb * ease(t)
            self.dist += ds
            self._emit(bank * bump(t) if bank else 0.0)

    def _jump_to(self, x, z, y=None):
        """A break in the road (after a gap or a loop): the pen moves without laying road."""
        self._close_barrier()
        self.x, self.z = x, z
        if y is not None:
            self.y = y
        self._start_ribbon()
        self._emit(0.0)

    def _set_speed(self, d0, d1, speed):
        for s in self.samples:
            if d0 <= s.dist <= d1:
                s.speed = speed

    # -- road commands -------------------------------------------------------------------------------
    def cmd_straight(self, a):
        length = a.number(1, "length")
        climb = a.option("climb", 0.0)
        a.done()
        if climb and abs(climb) / length > 0.16:
            self.fail("a climb of %.1f m over %.0f m is steeper than 16%%" % (climb, length))
        self._advance(length, climb=climb)

    def cmd_turn(self, a):
        angle = a.number(1, "angle")
        radius = a.number(2, "radius")
        climb = a.option("climb", 0.0)
        bank = a.option("bank", 0.0)
        a.done()
        if radius < 8:
            self.fail("a turn's radius is at least 8 m")
        if abs(bank) > 70:
            self.fail("a bank is at most 70 degrees")
        length = math.radians(abs(angle)) * radius
        # Banked into the turn: a right turn lowers the right edge.
        self._advance(length, turn=angle, climb=climb, bank=math.copysign(abs(bank), angle) if bank else 0.0)
        if abs(bank) >= 25:  # a wall ride: the speed that holds the car on the bank
            v = min(math.sqrt(G * radius * math.tan(math.radians(abs(bank)))) * 1.05, SLOWEST_CRUISE)
            self._set_speed(self.dist - length - 25, self.dist, round(v, 1))

    def cmd_width(self, a):
        self.width = a.number(1, "width")
        a.done()

    def cmd_surface(self, a):
        surface = a.word(1, ("road", "dirt", "concrete", "metal", "wood"))
        a.done()
        if surface != self.surface:
            self._close_barrier()
            self.surface = surface
            self._start_ribbon(share=True)

    def cmd_barriers(self, a):
        sides = a.word(1, ("both", "left", "right", "none"))
        style = a.word(2, ("rail", "fence", "wall"), self.style)
        a.done()
        self._close_barrier()
        self.sides, self.style = sides, style
        if sides != "none":
            self._open_barrier()

    def cmd_line(self, a):
        side = a.word(1, ("left", "right", "centre"))
        amount = a.number(2, "metres", self.width * 0.25)
        a.done()
        self.line_offset = {"left": -amount, "right": amount, "centre": 0.0}[side]

    # -- gates -----------------------------------------------------------------------------------
    def _gate(self, kind):
        s = self.here()
        self.gates.append(dict(kind=kind, x=s.x, y=s.y, z=s.z, heading=s.heading, width=s.width, dist=s.dist))

    def cmd_checkpoint(self, a):
        a.done()
        self._gate("checkpoint")

    def cmd_finish(self, a):
        a.done()
        self._gate("finish")
        self.finished = True

    # -- stunts ------------------------------------------------------------------------------------
    def _piece(self, kind, ahead, size, y=None, **extra):
        s = self.here()
        x, z = s.beside(0, ahead)
        p = dict(kind=kind, x=x, y=s.y if y is None else y, z=z, heading=s.heading, size=size, dist=s.dist + ahead)
        p.update(extra)
        self.pieces.append(p)
        return p

    def cmd_kicker(self, a):
        h = a.option("height", 1.6)
        length = a.option("length", h * 5.5)
        speed = a.option("speed", 17.0)
        runout = a.option("runout", 40.0)
        a.done()
        d0 = self.dist
        self._piece("kicker", length / 2, [self.width - 2, h, length])
        self._advance(length + runout)
        self._set_speed(d0 - 50, d0 + length + 4, speed)
        self._stunt("kicker", d0, d0 + length + runout)

    def cmd_tabletop(self, a):
        h = a.option("height", 1.8)
        length = a.option("length", 26.0)
        speed = a.option("speed", 16.0)
        runout = a.option("runout", 25.0)
        a.done()
        d0 = self.dist
        self._piece("tabletop", length / 2, [self.width - 2, h, length])
        self._advance(length + runout)
        self._set_speed(d0 - 40, d0 + length, speed)
        self._stunt("tabletop", d0, d0 + length)

    def cmd_platform(self, a):
        h = a.option("height", 2.5)
        length = a.option("length", 20.0)
        speed = a.option("speed", 15.0)
        runout = a.option("runout", 30.0)
        a.done()
        d0 = self.dist
        total = h * 5 + length
        self._piece("platform", total / 2, [self.width - 2, h, total])
        self._advance(total + runout)
        self._set_speed(d0 - 40, d0 + total + 6, speed)
        self._stunt("platform", d0, d0 + total + 10)

    def cmd_gap(self, a):
        gap = a.number(1, "gap length")
        lip = a.option("lip", 2.0)
        kick = a.option("length", lip * 4.5)
        land_h = a.option("landing", lip * 0.75)
        land_len = a.option("landingLength", max(18.0, gap * 1.3))
        runout = a.option("runout", 25.0)
        depth = a.option("depth", 6.0)
        speed = a.option("speed", 0.0)
        a.done()
        angle = 2 * math.atan2(lip, kick)
        if not speed:
            speed = jump_speed(lip, angle, gap, land_h, land_len)
        check_jump(self, lip, angle, gap, land_h, land_len, speed)
        s = self.here()
        d0 = self.dist
        w = self.width
        self._piece("kicker", kick / 2, [w - 2, lip, kick])
        self._advance(kick)
        lip_s = self.here()
        # The pit: the road stops at the lip and starts again under the landing.
        px, pz = lip_s.beside(0, gap / 2)
        floor = lip_s.y - depth
        self.shapes.append(dict(kind="Dig", points=[[px, floor, pz]], size=[w + 12, gap], heading=lip_s.heading, blend=1.5))
        self.zones.append(dict(kind="Fail", x=px, y=floor, z=pz, heading=lip_s.heading, size=[w + 10, 2.5, max(gap - 1, 1)],
                               look="pit", pit=True))
        lx, lz = lip_s.beside(0, gap)
        self.dist += gap
        self._jump_to(lx, lz)
        self._piece("landing", land_len / 2, [w - 2, land_h, land_len])
        self._advance(land_len + runout)
        self._set_speed(d0 - 60, d0 + kick + gap + land_len * 0.6, round(speed, 2))
        self._stunt("gap", d0, d0 + kick + gap + land_len)

    def cmd_loop(self, a):
        height = a.option("height", 14.0)
        shift = a.option("shift", self.width - 2 + 2.5)
        runout = a.option("runout", 20.0)
        a.done()
        s = self.here()
        w = self.width - 2
        p = self._piece("loop", 0, [w, height, shift])
        fx, fz = s.forward()
        rx, rz = s.right()
        path = []
        for side, up, ahead in loop_centre_line(height, shift, 48)[1:-1]:
            path.append([s.x + rx * side + fx * ahead, s.y + up, s.z + rz * side + fz * ahead])
        exit_ahead = loop_length(height) * LOOP_EXIT
        cx, cz = s.beside(shift / 2, exit_ahead / 2)
        self.shapes.append(dict(kind="Flat", points=[[cx, s.y - 0.12, cz]], size=[shift + w + 8, exit_ahead + 16],
                                heading=s.heading, blend=10))
        d0 = self.dist
        ex, ez = s.beside(shift, exit_ahead)
        self.dist += loop_length(height)
        self._loop_paths = getattr(self, "_loop_paths", {})
        self._loop_paths[len(self.samples)] = path
        self._jump_to(ex, ez)
        self._advance(runout)
        self._set_speed(d0 - 45, d0 + loop_length(height) + 8, -1.0)
        self._stunt("loop", d0, self.dist)

    def cmd_deck(self, a):
        length = a.number(1, "length")
        h = a.option("height", 5.0)
        ramp = a.option("ramp", h / 0.11)
        a.done()
        if self.raised:
            self.fail("already on a deck")
        d0 = self.dist
        y0 = self.y
        self._close_barrier()
        self.raised = True
        keep = (self.sides, self.style)
        self.sides, self.style = "both", "rail"
        self._start_ribbon(share=True)
        self.ribbon.pillar = h + 3
        self._advance(ramp, climb=h)
        self._advance(length)
        self._advance(ramp, climb=-h)
        self.y = y0
        self._close_barrier()
        self.raised = False
        self.sides, self.style = keep
        self._start_ribbon(share=True)
        self._stunt("deck", d0, self.dist)

    def cmd_bridge(self, a):
        """A raised road across a ravine or river the land is dug out below (`over water` fills it)."""
        length = a.number(1, "length")
        depth = a.option("depth", 10.0)
        over = a.option_word("over", ("ravine", "water"), "ravine")
        a.done()
        d0 = self.dist
        s0 = self.here()
        self._close_barrier()
        self.raised = True
        keep = (self.sides, self.style)
        self.sides, self.style = "both", "rail"
        self._start_ribbon(share=True)
        self.ribbon.pillar = depth + 2
        self._advance(length)
        self._close_barrier()
        self.raised = False
        self.sides, self.style = keep
        self._start_ribbon(share=True)
        mx, mz = s0.beside(0, length / 2)
        floor = s0.y - depth
        self.shapes.append(dict(kind="Dig", points=[[mx, floor, mz]], size=[140, max(length - 16, 6)], heading=s0.heading, blend=9))
        if over == "water":
            level = floor + depth * 0.45
            self.water.append(dict(x=mx, y=level, z=mz, size=[140, max(length - 14, 6)], heading=s0.heading))
            self.zones.append(dict(kind="Fail", x=mx, y=level - 2.5, z=mz, heading=s0.heading, size=[140, 3.0, max(length - 16, 4)],
                                   look="none", pit=True))
        self._stunt("bridge", d0, self.dist)

    def cmd_halfpipe(self, a):
        length = a.number(1, "length")
        h = a.option("height", 4.0)
        a.done()
        d0 = self.dist
        self._piece("halfpipe", length / 2, [self.width, h, length], y=self.here().y + 0.03)
        self.shapes.append(dict(kind="Flat", points=[[self.here().beside(0, length / 2)[0], self.here().y - 0.12,
                                                       self.here().beside(0, length / 2)[1]]],
                                size=[self.width + 2 * h + 8, length + 6], heading=self.heading, blend=8))
        self._advance(length)
        self._set_speed(d0 - 20, self.dist, 18.0)
        self._stunt("halfpipe", d0, self.dist)

    def cmd_crashwall(self, a):
        rows = int(a.option("rows", 3))
        columns = int(a.option("columns", 0)) or int(self.width // 1.3)
        a.done()
        s = self.here()
        self.props.append(dict(kind="wall", x=s.x, y=s.y, z=s.z, heading=s.heading, rows=rows, columns=columns, width=s.width))
        self._set_speed(s.dist - 40, s.dist + 5, 17.0)
        self._stunt("crashwall", s.dist, s.dist)

    def cmd_hammer(self, a):
        side = a.word(1, ("left", "right"))
        a.done()
        s = self.here()
        sign = -1 if side == "left" else 1
        self.movers.append(dict(kind="hammer", x=s.x, y=s.y, z=s.z, heading=s.heading, side=sign, width=s.width))
        self._keep_clear(s.dist, -sign)
        self._stunt("hammer", s.dist, s.dist)

    def cmd_spinner(self, a):
        side = a.word(1, ("left", "right"))
        a.done()
        s = self.here()
        sign = -1 if side == "left" else 1
        self.movers.append(dict(kind="spinner", x=s.x, y=s.y, z=s.z, heading=s.heading, side=sign, width=s.width))
        self._keep_clear(s.dist, -sign)
        self._stunt("spinner", s.dist, s.dist)

    def _keep_clear(self, at, towards):
        """The racing line keeps to the other half of the road round an obstacle: eased over 30 m."""
        amount = self.width * 0.27 * towards
        self._pending_offsets = getattr(self, "_pending_offsets", [])
        self._pending_offsets.append((at, amount))

    def _stunt(self, kind, d0, d1):
        self.stunts = getattr(self, "stunts", [])
        self.stunts.append(dict(kind=kind, start=d0, end=d1))

    # -- hazards beside the road ---------------------------------------------------------------------
    def _side(self, a, i=1):
        return -1 if a.word(i, ("left", "right")) == "left" else 1

    def cmd_water(self, a):
        sign = self._side(a)
        off = a.number(2, "offset")
        size = a.pair("size", (30.0, 40.0))
        a.done()
        s = self.here()
        x, z = s.beside(sign * off, size[1] / 2)
        level = s.y - 1.6
        self.shapes.append(dict(kind="Dig", points=[[x, level - 3.0, z]], size=[size[0], size[1]], heading=s.heading, blend=6))
        self.water.append(dict(x=x, y=level, z=z, size=[size[0] + 10, size[1] + 10], heading=s.heading))
        self.zones.append(dict(kind="Fail", x=x, y=level - 2.0, z=z, heading=s.heading, size=[size[0], 2.4, size[1]], look="none"))

    def cmd_drop(self, a):
        """A sheer drop beside the road: the land falls away `depth` metres; a fail zone at the bottom."""
        sign = self._side(a)
        off = a.number(2, "offset")
        length = a.option("length", 60.0)
        depth = a.option("depth", 24.0)
        a.done()
        s = self.here()
        x, z = s.beside(sign * (off + 30), length / 2)
        floor = s.y - depth
        self.shapes.append(dict(kind="Dig", points=[[x, floor, z]], size=[60, length], heading=s.heading, blend=5))
        self.zones.append(dict(kind="Fail", x=x, y=floor, z=z, heading=s.heading, size=[56, 3.0, length - 4], look="none"))

    def cmd_zone(self, a):
        kind = a.word(1, ("fail", "crash"))
        sign = self._side(a, 2)
        off = a.number(3, "offset")
        size = a.pair("size", (10.0, 10.0))
        a.done()
        s = self.here()
        x, z = s.beside(sign * off, 0)
        self.shapes.append(dict(kind="Flat", points=[[x, s.y - 0.3, z]], size=[size[0] + 4, size[1] + 4], heading=s.heading, blend=6))
        self.zones.append(dict(kind="Fail" if kind == "fail" else "GameOver", x=x, y=s.y - 0.25, z=z, heading=s.heading,
                               size=[size[0], 2.0, size[1]], look="pad"))

    def cmd_crusher(self, a):
        sign = self._side(a)
        off = a.option("offset", self.width / 2 + 6)
        a.done()
        s = self.here()
        x, z = s.beside(sign * off, 0)
        self.shapes.append(dict(kind="Flat", points=[[x, s.y - 0.12, z]], size=[12, 12], heading=s.heading, blend=6))
        self.movers.append(dict(kind="crusher", x=x, y=s.y, z=z, heading=s.heading, side=sign, width=s.width))
        self.zones.append(dict(kind="GameOver", x=x, y=s.y, z=z, heading=s.heading, size=[5.0, 2.0, 5.0], look="crusher"))

    # -- props -------------------------------------------------------------------------------------
    def _row(self, a, kind, count_default=1, every_default=8.0):
        count = int(a.number(1, "count", count_default)) if a.has(1) else count_default
        every = a.option("every", every_default)
        side = a.option("side", 0.0)
        ahead = a.option("ahead", 6.0)
        height = a.option("height", None)
        a.done()
        for k in range(count):
            self._prop_ahead(kind, ahead + k * every, side, height=height)

    def _prop_ahead(self, kind, ahead, side, **extra):
        self._pending_props = getattr(self, "_pending_props", [])
        self._pending_props.append((self.dist + ahead, kind, side, extra))

    def cmd_coins(self, a):
        self._row(a, "coin", 3, 8.0)

    def cmd_balls(self, a):
        self._row(a, "ball", 1, 12.0)

    def cmd_breakbox(self, a):
        self._row(a, "breakbox", 1, 10.0)

    def cmd_bottles(self, a):
        self._row(a, "bottles")

    def cmd_boxes(self, a):
        self._row(a, "boxes")

    def cmd_pipes(self, a):
        self._row(a, "pipes")

    def cmd_vlc(self, a):
        self._row(a, "vlc")

    def cmd_target(self, a):
        self._row(a, "target")

    def cmd_football(self, a):
        self._row(a, "football")

    def cmd_cards(self, a):
        self._row(a, "cards")

    def cmd_barrels(self, a):
        self._row(a, "barrels")

    def cmd_nextpos(self, a):
        self._row(a, "nextpos")

    def cmd_balloon(self, a):
        k = int(a.number(1, "balloon number"))
        ahead = a.option("ahead", 6.0)
        a.done()
        if not 1 <= k <= 5:
            self.fail("balloons are numbered 1 to 5")
        self._prop_ahead("balloon", ahead, 0.0, number=k)

    # -- the land ----------------------------------------------------------------------------------
    def cmd_walls(self, a):
        """Canyon walls: ridges `height` high either side of the road for the next `for` metres."""
        h = a.number(1, "height")
        gap = a.option("gap", self.width / 2 + 10)
        span = a.option("for", 150.0)
        thick = a.option("width", 28.0)
        sides = a.option_word("side", ("both", "left", "right"), "both")
        a.done()
        self._pending_walls = getattr(self, "_pending_walls", [])
        self._pending_walls.append(dict(start=self.dist, end=self.dist + span, height=h, gap=gap, width=thick, sides=sides))

    def cmd_hill(self, a):
        sign = self._side(a)
        off = a.number(2, "offset")
        h = a.option("height", 20.0)
        radius = a.option("radius", 50.0)
        a.done()
        x, z = self.here().beside(sign * off, 0)
        self.shapes.append(dict(kind="Hill", points=[[x, 0, z]], height=h, radius=radius))

    # -- scenery ---------------------------------------------------------------------------------------
    def cmd_scenery(self, a):
        """`scenery KIND COUNT [for L] [band NEAR FAR] [side both|left|right]`: pieces beside the next L metres."""
        kind = a.word(1, tuple(SCENERY_KINDS))
        count = int(a.number(2, "count"))
        span = a.option("for", 150.0)
        near, far = a.pair("band", (SCENERY_KINDS[kind]["near"], SCENERY_KINDS[kind]["near"] + 40))
        sides = a.option_word("side", ("both", "left", "right"), "both")
        a.done()
        self._pending_scenery = getattr(self, "_pending_scenery", [])
        self._pending_scenery.append(dict(kind=kind, count=count, start=self.dist, end=self.dist + span, near=near, far=far, sides=sides))

    def cmd_lamps(self, a):
        every = a.option("every", 30.0)
        span = a.option("for", 200.0)
        sides = a.option_word("side", ("both", "left", "right"), "both")
        a.done()
        self._pending_lamps = getattr(self, "_pending_lamps", [])
        self._pending_lamps.append(dict(start=self.dist, end=self.dist + span, every=every, sides=sides))

    # -- after the script: everything placed by distance along the route -----------------------------
    def at(self, dist):
        """The centre line at a distance along the route (the nearest point)."""
        best = min(self.samples, key=lambda s: abs(s.dist - dist))
        return best

    def _racing_line(self):
        # Offsets round obstacles, eased in and out over 30 m either side.
        for at, amount in getattr(self, "_pending_offsets", []):
            for s in self.samples:
                d = abs(s.dist - at)
                if d < 45:
                    s.line = amount * (1.0 if d < 15 else ease((45 - d) / 30))
        loops = getattr(self, "_loop_paths", {})
        self.line = []
        for i, s in enumerate(self.samples):
            if i in loops:
                for p in loops[i]:
                    self.line.append([p[0], p[1], p[2], -1.0])
            if s.raised is None:
                continue
            x, z = s.beside(s.line, 0)
            self.line.append([x, s.y, z, s.speed])
        self._place_props()
        self._place_walls()
        self._place_scenery()
        self._place_lamps()

    def _place_props(self):
        for dist, kind, side, extra in getattr(self, "_pending_props", []):
            s = self.at(dist)
            x, z = s.beside(side, 0)
            p = dict(kind=kind, x=x, y=s.y, z=z, heading=s.heading, side=side, width=s.width, dist=s.dist)
            p.update(extra)
            self.props.append(p)

    def _place_walls(self):
        for w in getattr(self, "_pending_walls", []):
            for sign in (-1, 1):
                if w["sides"] == ("left" if sign > 0 else "right"):
                    continue
                pts = [list(s.beside(sign * (w["gap"] + w["width"] * 0.5), 0)) for s in self.samples
                       if w["start"] <= s.dist <= w["end"]][::4]
                if len(pts) >= 2:
                    self.shapes.append(dict(kind="Ridge", points=[[x, 0, z] for x, z in pts], height=w["height"], radius=w["width"]))

    def clear_of_roads(self, x, z, margin):
        for s in self.samples[::2]:
            if math.hypot(s.x - x, s.z - z) < s.width / 2 + margin:
                return False
        return True

    def _place_scenery(self):
        for sc in getattr(self, "_pending_scenery", []):
            kind = SCENERY_KINDS[sc["kind"]]
            placed = tries = 0
            while placed < sc["count"] and tries < sc["count"] * 30:
                tries += 1
                d = self.rng.uniform(sc["start"], sc["end"])
                sign = {"both": self.rng.choice((-1, 1)), "left": -1, "right": 1}[sc["sides"]]
                off = self.rng.uniform(sc["near"], sc["far"])
                s = self.at(d)
                x, z = s.beside(sign * (s.width / 2 + off), 0)
                if not self.clear_of_roads(x, z, sc["near"] * 0.8):
                    continue
                if any(math.hypot(x - q["x"], z - q["z"]) < kind["spacing"] for q in self.scenery):
                    continue
                self.scenery.append(make_scenery(sc["kind"], x, z, s.heading, self.rng))
                placed += 1

    def _place_lamps(self):
        for lp in getattr(self, "_pending_lamps", []):
            d = lp["start"]
            while d <= lp["end"]:
                s = self.at(d)
                for sign in (-1, 1):
                    if lp["sides"] == ("left" if sign > 0 else "right"):
                        continue
                    x, z = s.beside(sign * (s.width / 2 + 1.6), 0)
                    self.scenery.append(dict(shape="lamp", x=x, z=z, y=s.y, heading=s.heading + (90 if sign < 0 else -90),
                                             size=[0.3, 7.5, 2.2], colour=[0.35, 0.36, 0.38, 1], material="metal",
                                             solid=[0.35, 7.0, 0.35], ground=False))
                    self.lamps.append((x, s.y, z))
                d += lp["every"]


# -- the loop's path (the "loop" shape's centre line, game/look/LoopPath.cpp) -----------------------
LOOP_HEIGHT, LOOP_EXIT = 0.21908, 0.44005


def loop_length(height):
    return max(height, 1.0) / LOOP_HEIGHT


def loop_centre_line(height, shift, steps):
    """(right, up, ahead) points round the loop: its pitch turns a full circle with the curvature
    sin^2(pi s / S) * 4 pi / S over its length S, drifting `shift` to the right on the way."""
    length = loop_length(height)
    ds, peak = length / steps, 4 * math.pi / length

    def angle(s_):
        return peak * (s_ / 2 - length * math.sin(2 * math.pi * s_ / length) / (4 * math.pi))

    pts, along, up = [(0.0, 0.0, 0.0)], 0.0, 0.0
    for i in range(steps):
        mid = angle(ds * (i + 0.5))
        along += math.cos(mid) * ds
        up += math.sin(mid) * ds
        t = (i + 1) / steps
        pts.append((shift * (t - math.sin(2 * math.pi * t) / (2 * math.pi)), up, along))
    return pts


# -- the physics of a gap jump -------------------------------------------------------------------
def landing_height(x, gap, land_h, land_len):
    """The landing piece's top at distance x past the lip (0 in the pit)."""
    deck = land_len * 0.22
    if x < gap:
        return -99.0
    if x <= gap + deck:
        return land_h
    t = min((x - gap - deck) / (land_len - deck), 1.0)
    return land_h * (1 - t) * (1 - 0.35 * t * t)


def flight(lip, angle, v, gap, land_h, land_len):
    """Where a point leaving the lip at v comes down (distance past the lip), stepping the arc."""
    vx, vy = v * math.cos(angle), v * math.sin(angle)
    x, y, dt = 0.0, lip, 0.005
    while x < gap + land_len + 60:
        x += vx * dt
        vy -= G * dt
        y += vy * dt
        ground = landing_height(x, gap, land_h, land_len) if x >= gap else -99.0
        if x > gap + land_len:
            ground = 0.0
        if y <= ground:
            return x
        if x < gap and y < land_h - 3:
            return x  # down in the pit
    return x


def jump_speed(lip, angle, gap, land_h, land_len):
    """The lip speed that lands a third of the way down the landing's slope."""
    deck = land_len * 0.22
    x = gap + deck + 0.3 * (land_len - deck)
    y = landing_height(x, gap, land_h, land_len)
    denom = 2 * math.cos(angle) ** 2 * (lip + x * math.tan(angle) - y)
    return math.sqrt(G * x * x / denom)


def check_jump(course, lip, angle, gap, land_h, land_len, speed):
    if speed > SLOWEST_CRUISE:
        course.fail("this gap needs %.1f m/s, more than the slowest vehicle holds (%.0f): shorten it or raise the lip" % (speed, SLOWEST_CRUISE))
    for factor in (0.9, 1.1):
        x = flight(lip, angle, speed * factor, gap, land_h, land_len)
        if not gap + 1.5 <= x <= gap + land_len:
            course.fail("at %.0f%% of its speed (%.1f m/s) the car comes down %.1f m past the lip, off the landing (%.0f to %.0f m)"
                        % (factor * 100, speed * factor, x, gap + 1.5, gap + land_len))
    if flight(lip, angle, speed * 0.5, gap, land_h, land_len) >= gap:
        course.fail("at half its speed the car still clears the gap: make it longer")


# -- scenery kinds -----------------------------------------------------------------------------------
SCENERY_KINDS = {
    "trees": dict(near=6, spacing=7),
    "pines": dict(near=6, spacing=6),
    "rocks": dict(near=5, spacing=6),
    "cacti": dict(near=5, spacing=6),
    "bushes": dict(near=4, spacing=4),
    "containers": dict(near=8, spacing=8),
    "buildings": dict(near=10, spacing=26),
    "towers": dict(near=14, spacing=30),
    "stands": dict(near=9, spacing=30),
    "tyres": dict(near=3, spacing=4),
    "wrecks": dict(near=6, spacing=7),
    "cranes": dict(near=16, spacing=45),
    "cones": dict(near=1.5, spacing=3),
    "snowpines": dict(near=6, spacing=6),
}

CONTAINER_COLOURS = [[0.75, 0.18, 0.12, 1], [0.15, 0.35, 0.65, 1], [0.2, 0.55, 0.3, 1], [0.85, 0.6, 0.12, 1], [0.55, 0.55, 0.58, 1]]


def make_scenery(kind, x, z, heading, rng):
    h = rng.uniform(0, 360)
    if kind == "trees":
        s = rng.uniform(7, 12)
        return dict(shape="tree", x=x, z=z, heading=h, size=[s * 0.7, s, s * 0.7], colour=[rng.uniform(0.25, 0.4), rng.uniform(0.45, 0.6), 0.2, 1],
                    solid=[0.8, 3, 0.8])
    if kind in ("pines", "snowpines"):
        s = rng.uniform(8, 15)
        snow = kind == "snowpines"
        return dict(shape="pine", x=x, z=z, heading=h, size=[s * 0.45, s, s * 0.45],
                    colour=[0.8, 0.85, 0.88, 1] if snow else [0.16, rng.uniform(0.32, 0.42), 0.2, 1], solid=[0.7, 3, 0.7])
    if kind == "rocks":
        s = rng.uniform(2, 6)
        return dict(shape="rock", x=x, z=z, heading=h, size=[s * rng.uniform(1, 1.6), s * 0.7, s], colour=[0.55, 0.52, 0.48, 1],
                    material="rock", solid=[s * 0.8, s * 0.6, s * 0.8], sink=s * 0.15)
    if kind == "cacti":
        s = rng.uniform(3, 6)
        return dict(shape="cactus", x=x, z=z, heading=h, size=[s * 0.5, s, s * 0.5], colour=[0.3, 0.5, 0.25, 1], solid=[0.6, s, 0.6])
    if kind == "bushes":
        s = rng.uniform(1.5, 3)
        return dict(shape="bush", x=x, z=z, heading=h, size=[s, s * 0.7, s], colour=[0.3, 0.5, 0.22, 1])
    if kind == "containers":
        stack = rng.choice((1, 1, 2, 2, 3))
        return dict(shape="containers", x=x, z=z, heading=heading + rng.choice((0, 90, 180)), size=[2.5, 2.6 * stack, 12],
                    colour=rng.choice(CONTAINER_COLOURS), material="container", solid=[2.5, 2.6 * stack, 12])
    if kind == "buildings":
        w, d, hgt = rng.uniform(14, 24), rng.uniform(14, 24), rng.uniform(12, 45)
        return dict(shape="building", x=x, z=z, heading=heading, size=[w, hgt, d], colour=rng.choice(
            [[0.62, 0.6, 0.56, 1], [0.5, 0.52, 0.58, 1], [0.66, 0.55, 0.45, 1], [0.42, 0.44, 0.48, 1]]), material="concrete",
            solid=[w, hgt, d])
    if kind == "towers":
        return dict(shape="floodlight", x=x, z=z, heading=heading, size=[3, 28, 3], colour=[0.6, 0.6, 0.62, 1], material="metal",
                    solid=[1.2, 28, 1.2])
    if kind == "stands":
        return dict(shape="grandstand", x=x, z=z, heading=heading + 90, size=[40, 10, 12], colour=[0.6, 0.6, 0.62, 1],
                    material="concrete", solid=[40, 10, 12])
    if kind == "tyres":
        return dict(shape="tyres", x=x, z=z, heading=h, size=[1.2, rng.choice((0.9, 1.3, 1.7)), 1.2], colour=[0.12, 0.12, 0.13, 1],
                    material="tyre", solid=[1.2, 1.2, 1.2])
    if kind == "wrecks":
        return dict(shape="wreck", x=x, z=z, heading=h, size=[1.8, rng.uniform(0.8, 1.2), 4.2],
                    colour=rng.choice([[0.5, 0.2, 0.15, 1], [0.3, 0.35, 0.45, 1], [0.45, 0.45, 0.3, 1], [0.4, 0.3, 0.25, 1]]),
                    material="metal", solid=[1.8, 1.2, 4.2])
    if kind == "cranes":
        return dict(shape="crane", x=x, z=z, heading=heading, size=[16, 30, 10], colour=[0.85, 0.55, 0.1, 1], material="metal",
                    solid=[16, 3, 10])
    if kind == "cones":
        return dict(shape="cone", x=x, z=z, heading=h, size=[0.5, 0.8, 0.5], colour=[1, 0.45, 0.05, 1])
    raise KeyError(kind)


class Args:
    """The words of one route line: positional ones and `name value` options."""

    def __init__(self, course, words):
        self.course = course
        self.words = words
        self.taken = {0}

    def has(self, i):
        return i < len(self.words) and not _is_option_name(self.words[i])

    def number(self, i, what, default=None):
        if i >= len(self.words) or _is_option_name(self.words[i]):
            if default is not None:
                return default
            self.course.fail("'%s' needs its %s" % (self.words[0], what))
        self.taken.add(i)
        try:
            return float(self.words[i])
        except ValueError:
            self.course.fail("'%s': %s expects a number, got '%s'" % (self.words[0], what, self.words[i]))

    def word(self, i, choices, default=None):
        if i >= len(self.words):
            if default is not None:
                return default
            self.course.fail("'%s' needs one of %s" % (self.words[0], ", ".join(choices)))
        self.taken.add(i)
        if self.words[i] not in choices:
            self.course.fail("'%s' expects one of %s, got '%s'" % (self.words[0], ", ".join(choices), self.words[i]))
        return self.words[i]

    def _find(self, name):
        for i, w in enumerate(self.words):
            if i > 0 and w == name:
                return i
        return None

    def option(self, name, default):
        i = self._find(name)
        if i is None:
            return default
        self.taken.update((i, i + 1))
        if i + 1 >= len(self.words):
            self.course.fail("'%s': '%s' needs a value" % (self.words[0], name))
        try:
            return float(self.words[i + 1])
        except ValueError:
            self.course.fail("'%s': '%s' expects a number, got '%s'" % (self.words[0], name, self.words[i + 1]))

    def option_word(self, name, choices, default):
        i = self._find(name)
        if i is None:
            return default
        self.taken.update((i, i + 1))
        if i + 1 >= len(self.words) or self.words[i + 1] not in choices:
            self.course.fail("'%s': '%s' expects one of %s" % (self.words[0], name, ", ".join(choices)))
        return self.words[i + 1]

    def pair(self, name, default):
        i = self._find(name)
        if i is None:
            return default
        self.taken.update((i, i + 1, i + 2))
        try:
            return float(self.words[i + 1]), float(self.words[i + 2])
        except (ValueError, IndexError):
            self.course.fail("'%s': '%s' expects two numbers" % (self.words[0], name))

    def done(self):
        extra = [w for i, w in enumerate(self.words) if i not in self.taken]
        if extra:
            self.course.fail("'%s': unexpected '%s'" % (self.words[0], " ".join(extra)))


OPTION_NAMES = {"climb", "bank", "height", "length", "speed", "runout", "lip", "landing", "landingLength", "depth",
                "diameter", "shift", "ramp", "over", "size", "every", "side", "ahead", "gap", "for", "width", "radius",
                "band", "rows", "columns", "offset"}


def _is_option_name(w):
    return w in OPTION_NAMES
