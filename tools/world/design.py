"""Reading the design files under content/design/ (TOML): levels, vehicles and the free-roam park.

A mistake in a design file stops the generator with the file, the key and what was expected, e.g.
  content/design/levels/03-canyon.toml: terrain.relief: expects a number, got "high"
"""
import os
import tomllib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DESIGN = os.path.join(ROOT, "content", "design")


class DesignError(SystemExit):
    def __init__(self, path, key, message):
        where = os.path.relpath(path, ROOT) if path else "design"
        super().__init__("%s: %s: %s" % (where, key, message) if key else "%s: %s" % (where, message))


class Table:
    """One table of a design file, with typed reads that name the file and key on a mistake."""

    def __init__(self, path, data, prefix=""):
        self.path = path
        self.data = data
        self.prefix = prefix
        self.used = set()

    def key(self, k):
        return self.prefix + k

    def has(self, k):
        return k in self.data

    def fail(self, k, message):
        raise DesignError(self.path, self.key(k), message)

    def _get(self, k, default, required):
        self.used.add(k)
        if k not in self.data:
            if required:
                self.fail(k, "missing")
            return default
        return self.data[k]

    def number(self, k, default=None, required=False, lo=None, hi=None):
        v = self._get(k, default, required)
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            self.fail(k, "expects a number, got %r" % (v,))
        if lo is not None and v < lo or hi is not None and v > hi:
            self.fail(k, "expects a number from %s to %s, got %s" % (lo, hi, v))
        return float(v)

    def integer(self, k, default=None, required=False, lo=None):
        v = self._get(k, default, required)
        if isinstance(v, bool) or not isinstance(v, int):
            self.fail(k, "expects a whole number, got %r" % (v,))
        if lo is not None and v < lo:
            self.fail(k, "expects a whole number of at least %d, got %d" % (lo, v))
        return v

    def text(self, k, default=None, required=False, choices=None):
        v = self._get(k, default, required)
        if not isinstance(v, str):
            self.fail(k, "expects text, got %r" % (v,))
        if choices and v not in choices:
            self.fail(k, "expects one of %s, got %r" % (", ".join(choices), v))
        return v

    def flag(self, k, default=False):
        v = self._get(k, default, False)
        if not isinstance(v, bool):
            self.fail(k, "expects true or false, got %r" % (v,))
        return v

    def vector(self, k, n, default=None, required=False):
        v = self._get(k, default, required)
        if not isinstance(v, list) or len(v) != n or not all(isinstance(x, (int, float)) and not isinstance(x, bool) for x in v):
            self.fail(k, "expects %d numbers, got %r" % (n, v))
        return [float(x) for x in v]

    def table(self, k, required=False):
        v = self._get(k, {}, required)
        if not isinstance(v, dict):
            self.fail(k, "expects a table")
        return Table(self.path, v, self.key(k) + ".")

    def tables(self, k):
        v = self._get(k, [], False)
        if not isinstance(v, list) or not all(isinstance(x, dict) for x in v):
            self.fail(k, "expects a list of tables ([[%s]])" % k)
        return [Table(self.path, x, "%s[%d]." % (self.key(k), i)) for i, x in enumerate(v)]

    def raw(self, k, default=None):
        self.used.add(k)
        return self.data.get(k, default)

    def finish(self, known_subtables=()):
        """Refuses keys nobody read: a misspelt key is an error, not a silent default."""
        for k in self.data:
            if k not in self.used and k not in known_subtables:
                self.fail(k, "unknown key")


def load(path):
    try:
        with open(path, "rb") as f:
            return Table(path, tomllib.load(f))
    except tomllib.TOMLDecodeError as e:
        raise DesignError(path, None, "not valid TOML: %s" % e)


def files(folder):
    """The design files of a folder in their order: by the number their name starts with."""
    path = os.path.join(DESIGN, folder)
    names = [n for n in os.listdir(path) if n.endswith(".toml")]

    def number(n):
        head = n.split("-", 1)[0]
        if not head.isdigit():
            raise DesignError(os.path.join(path, n), None, "a design file's name starts with its number and a dash (e.g. 3-canyon.toml)")
        return int(head)

    names.sort(key=number)
    numbers = [number(n) for n in names]
    if numbers != list(range(1, len(names) + 1)):
        raise DesignError(path, None, "files must be numbered 1 to %d without gaps or repeats, found %s" % (len(names), numbers))
    return [os.path.join(path, n) for n in names]
