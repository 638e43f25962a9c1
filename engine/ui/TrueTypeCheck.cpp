/*
 * Walks a TrueType file the way a parser would and rejects it at the first broken rule. Reads go
 * through bounded views of the bytes, and a failure is thrown as an exception that the public
 * function turns into false and a reason. The table directory comes first, then the fixed headers,
 * whose glyph count and 'loca' format the later steps rely on. After that the character map turns
 * each requested code point into a glyph, and the glyph's outline or components are followed.
 * Glyphs already passed are remembered, so shared ones are examined once.
 */
#include "engine/ui/TrueTypeCheck.h"

#include <map>
#include <set>
#include <string_view>

namespace sd {

namespace {

// Thrown from any depth of the check and caught in checkTrueTypeFont, so the steps between need no
// error returns.
struct Damaged {
    std::string why;
};

[[noreturn]] void damaged(std::string why) { throw Damaged{std::move(why)}; }

// A range of the file that every read must stay inside.
struct Span {
    const unsigned char* data;
    std::uint64_t offset;  // in the file, for messages
    std::uint64_t size;
    std::string_view what;

    void need(std::uint64_t at, std::uint64_t count) const {
        // Written as a subtraction because at + count could wrap around. With size 10, at 8 and
        // count 4, the test is 4 > 2 and fails the read.
        if (at > size || count > size - at) damaged(std::string(what) + " is cut short");
    }
    std::uint8_t u8(std::uint64_t at) const {
        need(at, 1);
        return data[at];
    }
    std::uint16_t u16(std::uint64_t at) const {
        need(at, 2);
        // Font files are big-endian: bytes 1 and 2 read as 258, whatever the machine's own order.
        return std::uint16_t(data[at] << 8 | data[at + 1]);
    }
    std::int16_t s16(std::uint64_t at) const { return std::int16_t(u16(at)); }
    std::uint32_t u32(std::uint64_t at) const {
        need(at, 4);
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 | std::uint32_t(data[at + 2]) << 8 | data[at + 3];
    }
    // The new view is checked against this one, so nested views can only shrink and never reach
    // outside the file.
    Span sub(std::uint64_t at, std::uint64_t count, std::string_view name) const {
        need(at, count);
        return Span{data + at, offset + at, count, name};
    }
};

class Font {
public:
    // The views point into the caller's bytes without copying them, so the vector must outlive
    // this object.
    explicit Font(const std::vector<unsigned char>& bytes) : file_{bytes.data(), 0, bytes.size(), "the file"} {}

    void check(std::uint32_t first, std::uint32_t last) {
        if (file_.size == 0) damaged("the file is empty");
        if (file_.size < 12) damaged("the file is too short to be a font");
        const std::uint32_t version = file_.u32(0);
        if (version == 0x4F54544F) damaged("a font of PostScript outlines (CFF), not TrueType");
        if (version != 0x00010000 && version != 0x74727565) damaged("not a TrueType font");
        readTables();
        const Span head = table("head"), maxp = table("maxp"), hhea = table("hhea");
        hmtx_ = table("hmtx");
        loca_ = table("loca");
        glyf_ = table("glyf");
        const Span cmap = table("cmap");

        head.need(0, 54);
        const std::uint16_t unitsPerEm = head.u16(18);
        if (unitsPerEm < 16 || unitsPerEm > 16384) damaged("the 'head' table gives " + std::to_string(unitsPerEm) + " units per em");
        // Set before checkLoca(), because locaEntry() picks the entry width from it.
        longLoca_ = head.u16(50) == 1;
        if (head.u16(50) > 1) damaged("the 'head' table names an unknown 'loca' format");
        numGlyphs_ = maxp.u16(4);
        if (numGlyphs_ == 0) damaged("the font has no glyphs");
        hhea.need(0, 36);
        // Equal values fail too, so ascent minus descent is positive for whoever divides by it.
        if (hhea.s16(4) <= hhea.s16(6)) damaged("the 'hhea' table's ascent is not above its descent");
        longMetrics_ = hhea.u16(34);
        if (longMetrics_ == 0 || longMetrics_ > numGlyphs_) damaged("the 'hhea' table counts its metrics wrongly");
        // The first longMetrics_ glyphs take 4 bytes each and the rest 2. With 100 glyphs and 80
        // long metrics that is 320 + 40 = 360 bytes. The range check above keeps the subtraction
        // from wrapping.
        hmtx_.need(0, 4ull * longMetrics_ + 2ull * (numGlyphs_ - longMetrics_));
        checkLoca();

        const Span map = characterMap(cmap);
        for (std::uint32_t cp = first; cp <= last; ++cp) checkGlyph(glyphFor(map, cp), 0);
        checkGlyph(0, 0);  // what a missing character is drawn with
    }

private:
    void readTables() {
        const std::uint16_t count = file_.u16(4);
        // The directory is 16 bytes per table after a 12-byte header. Checking it whole here lets
        // the tag below be read straight from the data.
        file_.need(12, 16ull * count);
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint64_t record = 12 + 16ull * i;
            const std::string tag(reinterpret_cast<const char*>(file_.data + record), 4);
            const std::uint64_t offset = file_.u32(record + 8), length = file_.u32(record + 12);
            if (offset > file_.size || length > file_.size - offset)
                damaged("the '" + tag + "' table runs past the end of the file");
            tables_.emplace(tag, Span{file_.data + offset, offset, length, {}});  // the first of a tag counts, as for the parser
        }
    }

    Span table(const std::string& tag) const {
        auto it = tables_.find(tag);
        if (it == tables_.end()) damaged("the font has no '" + tag + "' table");
        // The view holds only a pointer to its name. Set nodes do not move, so the text stays
        // valid as long as the Font does.
        return Span{it->second.data, it->second.offset, it->second.size, names_.insert("the '" + tag + "' table").first->c_str()};
    }

    std::uint64_t locaEntry(std::uint32_t glyph) const {
        // The short format stores half the offset: an entry of 150 means byte 300. The long one
        // stores it as it is.
        return longLoca_ ? loca_.u32(4ull * glyph) : 2ull * loca_.u16(2ull * glyph);
    }

    void checkLoca() const {
        // There is one entry more than there are glyphs, since a glyph ends where the next begins.
        // 100 glyphs in the short format need 202 bytes.
        loca_.need(0, (numGlyphs_ + 1ull) * (longLoca_ ? 4 : 2));
        std::uint64_t previous = 0;
        for (std::uint32_t g = 0; g <= numGlyphs_; ++g) {
            const std::uint64_t at = locaEntry(g);
            // Offsets may repeat, which marks an empty glyph, but not fall. This keeps the length
            // that checkGlyph() gets by subtraction from wrapping.
            if (at < previous || at > glyf_.size) damaged("the 'loca' table points outside the 'glyf' table");
            previous = at;
        }
    }

    // The character map the parser will use: the last Unicode one in the list, as it picks.
    Span characterMap(const Span& cmap) const {
        const std::uint16_t count = cmap.u16(2);
        // 0 stands for none found: a real subtable cannot start there, as the header of 'cmap'
        // does.
        std::uint64_t chosen = 0;
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint64_t record = 4 + 8ull * i;
            const std::uint16_t platform = cmap.u16(record), encoding = cmap.u16(record + 2);
            if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = cmap.u32(record + 4);
        }
        if (chosen == 0) damaged("the font has no Unicode character map");
        // An offset beyond the table gives a count of 0 here instead of a wrapped one, and sub()
        // then rejects the offset itself.
        const Span rest = cmap.sub(chosen, cmap.size - std::min(chosen, cmap.size), "the character map");
        const std::uint16_t format = rest.u16(0);
        switch (format) {
            case 0: return rest.sub(0, rest.u16(2), "the character map");
            // The view is cut to the length the subtable declares, so later lookups are held to
            // that and not just to the end of 'cmap'.
            case 4: return checkSegments(rest.sub(0, rest.u16(2), "the character map"));
            case 6: return rest.sub(0, 10 + 2ull * rest.u16(8), "the character map");
            case 12:
            // The size is computed in 64 bits, so a huge group count fails the bounds check
            // instead of wrapping to a small number.
            case 13: return checkGroups(rest.sub(0, 16 + 12ull * rest.u32(12), "the character map"));
            default: damaged("the character map has format " + std::to_string(format) + ", which is not read here");
        }
    }

    // The parser searches a format 4 map by halves, with the header's own search figures: they must
    // be the ones the format prescribes, and the segments sorted by their last character.
    static Span checkSegments(const Span& map) {
        const std::uint32_t segments = map.u16(6) / 2u;
        if (segments == 0 || map.u16(6) % 2) damaged("the character map counts its segments wrongly");
        std::uint32_t power = 1, log2 = 0;
        while (power * 2 <= segments) power *= 2, ++log2;
        // With 5 segments, power is 4 and log2 is 2, so the header must hold 8, 2 and 10 - 8 = 2.
        if (map.u16(8) != 2 * power || map.u16(10) != log2 || map.u16(12) != 2 * segments - 2 * power)
            damaged("the character map's search figures do not match its segments");
        // 14 bytes of header, 2 of padding, and four 2-byte arrays with one entry per segment.
        map.need(0, 16 + 8ull * segments);
        for (std::uint32_t i = 1; i < segments; ++i)
            if (map.u16(14 + 2ull * i) <= map.u16(14 + 2ull * (i - 1))) damaged("the character map's segments are out of order");
        return map;
    }

    // Format 12 and 13 maps are searched by halves too: their groups must be sorted and apart.
    static Span checkGroups(const Span& map) {
        const std::uint32_t groups = map.u32(12);
        for (std::uint32_t i = 0; i < groups; ++i) {
            const std::uint64_t g = 16 + 12ull * i;
            // g - 8 is the last character of the group before, as groups are 12 bytes with the end
            // at byte 4. Each group must start after it, so overlaps and duplicates fail.
            if (map.u32(g) > map.u32(g + 4) || (i > 0 && map.u32(g) <= map.u32(g - 8)))
                damaged("the character map's groups are out of order");
        }
        return map;
    }

    // Gives 0, the missing glyph, for a character the map does not cover. Other results are below
    // numGlyphs_, which checkGlyph() needs to read the entry after the glyph's own.
    std::uint32_t glyphFor(const Span& map, std::uint32_t cp) const {
        std::uint32_t glyph = 0;
        switch (map.u16(0)) {
            case 0:
                if (map.size < 6) damaged("the character map is cut short");
                glyph = cp < map.size - 6 ? map.u8(6 + cp) : 0;
                break;
            case 6: {
                const std::uint32_t firstCode = map.u16(6), count = map.u16(8);
                glyph = cp >= firstCode && cp < firstCode + count ? map.u16(10 + 2ull * (cp - firstCode)) : 0;
                break;
            }
            case 4: glyph = segmentGlyph(map, cp); break;
            default: {  // 12 and 13: groups of consecutive characters
                const std::uint32_t groups = map.u32(12);
                for (std::uint32_t i = 0; i < groups; ++i) {
                    const std::uint64_t g = 16 + 12ull * i;
                    const std::uint32_t start = map.u32(g), end = map.u32(g + 4), startGlyph = map.u32(g + 8);
                    // Groups are sorted, so once one starts after cp no later one can hold it.
                    if (cp < start) break;
                    if (cp <= end) {
                        // For a group starting at character 65 with glyph 10, character 67 gives
                        // glyph 12 in format 12, but 10 in format 13, where the whole group shares
                        // one glyph.
                        glyph = map.u16(0) == 12 ? startGlyph + (cp - start) : startGlyph;
                        break;
                    }
                }
            }
        }
        if (glyph >= numGlyphs_) damaged("the character map names glyph " + std::to_string(glyph) + " of " + std::to_string(numGlyphs_));
        return glyph;
    }

    // Format 4: the first segment whose last character is not below `cp` (checked sorted).
    static std::uint32_t segmentGlyph(const Span& map, std::uint32_t cp) {
        const std::uint32_t segments = map.u16(6) / 2u;
        // The starts follow 2 bytes of padding after the ends. With one segment the arrays begin
        // at 14, 18, 20 and 22.
        const std::uint64_t ends = 14, starts = 16 + 2ull * segments, deltas = starts + 2ull * segments,
                            rangeOffsets = deltas + 2ull * segments;
        for (std::uint32_t i = 0; i < segments; ++i) {
            if (cp > map.u16(ends + 2ull * i)) continue;
            const std::uint16_t start = map.u16(starts + 2ull * i);
            // This is the only segment that could hold cp, so starting above it means cp falls in
            // a gap.
            if (cp < start) return 0;
            const std::uint16_t rangeOffset = map.u16(rangeOffsets + 2ull * i);
            // The sum is taken modulo 65536, which lets a delta act as negative: 65 + 65475 =
            // 65540 becomes glyph 4.
            if (rangeOffset == 0) return std::uint16_t(cp + std::uint16_t(map.u16(deltas + 2ull * i)));
            // The offset counts in bytes from its own place in the array. With one segment, an
            // offset of 2 and a character 3 past the start, the read is at 22 + 2 + 6 = 30, still
            // bounded by the map.
            return map.u16(rangeOffsets + 2ull * i + rangeOffset + 2ull * (cp - start));
        }
        return 0;
    }

    // Works depth first: open_ holds the glyphs on the path down to this one, checked_ those
    // finished. Meeting an open glyph again is a cycle, while a finished one may be shared freely.
    // The index must be below numGlyphs_.
    void checkGlyph(std::uint32_t glyph, int depth) {
        if (checked_.count(glyph)) return;
        if (depth > 8) damaged("glyph " + std::to_string(glyph) + " is built of glyphs nested too deeply");
        if (!open_.insert(glyph).second) damaged("glyph " + std::to_string(glyph) + " is built of itself");
        const std::uint64_t at = locaEntry(glyph), end = locaEntry(glyph + 1);
        // Equal offsets mean a glyph with nothing to draw, such as a space, so there is no header
        // to read.
        if (end > at) {
            const Span g = glyf_.sub(at, end - at, names_.insert("glyph " + std::to_string(glyph)).first->c_str());
            g.need(0, 10);
            // The parser sizes the glyph's bitmap from this box.
            if (g.s16(2) > g.s16(6) || g.s16(4) > g.s16(8)) damaged(std::string(g.what) + " has a box inside out");
            // The sign picks the form: a positive count is a simple outline, a negative one a
            // composite.
            const std::int16_t contours = g.s16(0);
            if (contours > 0) checkOutline(g, std::uint32_t(contours));
            if (contours < 0) checkComposite(g, depth);
        }
        open_.erase(glyph);
        checked_.insert(glyph);
    }

    // Contour ends, instructions, then the flags and the x and y coordinates of every point.
    static void checkOutline(const Span& g, std::uint32_t contours) {
        // Starting at -1 lets the first contour end at point 0, while requiring at least one point
        // in each.
        std::int64_t previousEnd = -1;
        for (std::uint32_t c = 0; c < contours; ++c) {
            const std::int64_t end = g.u16(10 + 2ull * c);
            if (end <= previousEnd) damaged(std::string(g.what) + " has contours out of order");
            previousEnd = end;
        }
        const std::uint64_t points = std::uint64_t(previousEnd) + 1;
        // Skips the 10-byte header, the contour ends, the 2-byte instruction length and the
        // instructions. Two contours with 20 bytes of instructions put the flags at 12 + 4 + 20 =
        // 36.
        std::uint64_t at = 12 + 2ull * contours + g.u16(10 + 2ull * contours);
        std::vector<std::uint8_t> flags;
        flags.reserve(points);
        while (flags.size() < points) {
            const std::uint8_t f = g.u8(at++);
            std::uint64_t repeat = 1;
            // Bit 8 says the next byte counts further copies of this flag. Copies beyond the last
            // point are dropped, so flags ends with exactly one entry per point.
            if (f & 8) repeat += g.u8(at++);
            for (std::uint64_t r = 0; r < repeat && flags.size() < points; ++r) flags.push_back(f);
        }
        std::uint64_t coordinates = 0;
        for (std::uint8_t f : flags) {
            // A short coordinate takes 1 byte. Otherwise the second bit means unchanged from the
            // point before, with nothing stored, and without it 2 bytes follow. A flag of 2 + 32
            // thus adds 1 for x and 0 for y.
            coordinates += (f & 2) ? 1 : (f & 16) ? 0 : 2;  // x
            coordinates += (f & 4) ? 1 : (f & 32) ? 0 : 2;  // y
        }
        g.need(at, coordinates);
        // The parser looks one point ahead of a contour that starts off the curve: the last point
        // must not be such a contour of its own.
        const std::uint64_t lastStart = contours > 1 ? std::uint64_t(g.u16(10 + 2ull * (contours - 2))) + 1 : 0;
        if (lastStart == points - 1 && !(flags.back() & 1)) damaged(std::string(g.what) + " ends in a lone control point");
    }

    // Components, each another glyph placed by an offset and an optional scale.
    void checkComposite(const Span& g, int depth) {
        std::uint64_t at = 10;
        for (;;) {
            const std::uint16_t flags = g.u16(at), component = g.u16(at + 2);
            at += 4;
            if (!(flags & 2)) damaged(std::string(g.what) + " places a component by matching points, which is not read here");
            // The two placement values take 2 bytes each or 1 byte each; the scale after them is
            // absent, one value, two, or a 2 x 2 matrix, at 2 bytes a value.
            at += (flags & 1) ? 4 : 2;
            at += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
            g.need(0, at);
            if (component >= numGlyphs_) damaged(std::string(g.what) + " is built of a glyph the font does not have");
            // The component is checked as a glyph of its own, one level deeper, which is how
            // cycles and excessive nesting come to light.
            checkGlyph(component, depth + 1);
            // Bit 32 announces another component. The loop still ends on damaged data, since at
            // grows each round until a read leaves the glyph.
            if (!(flags & 32)) break;
        }
    }

    Span file_;
    // Stored without names; table() adds one when it hands out a view.
    std::map<std::string, Span> tables_;
    mutable std::set<std::string> names_;  // the names the spans point to
    Span hmtx_{}, loca_{}, glyf_{};
    bool longLoca_ = false;
    std::uint32_t numGlyphs_ = 0, longMetrics_ = 0;
    std::set<std::uint32_t> checked_, open_;
};

}  // namespace

bool checkTrueTypeFont(const std::vector<unsigned char>& bytes, std::string& why, std::uint32_t first, std::uint32_t last) {
    try {
        // Only Damaged is turned into a result; other exceptions, such as running out of memory,
        // pass on to the caller. On success why is left as it was.
        Font(bytes).check(first, last);
        return true;
    } catch (const Damaged& d) {
        why = d.why;
        return false;
    }
}

}  // namespace sd
