/*
 * Reads slide files and slide-library members and maps their coordinates onto devices.
 * ParseSlideSpec turns a name into a file or library path and member. ReadSlideFile opens it,
 * ReadSlide finds a member's offset in the library directory, checks the header and streams
 * records to a SlideSink. LoadSlideVectors uses VectorListSink to fill a SlideVectorList, whose
 * cursor makes indexed walks cheap. FitSlideToRect and MapSlidePoint fit by the header's size,
 * while FitVectorsToCell and MapPreviewPoint fit by the segments' measured bounding box.
 */
#include "gallery/slide.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "frame/sds.h"
#include "gallery/slide_util.h"
#include "platform/file_system.h"

// ---------------------------------------------------------------- names

namespace {

// A dot before the last separator belongs to a folder, so "x.d/slide" has no extension.
std::string ExtensionOf(const std::string &path) {
    size_t sep = FindLastSeparator(path);
    size_t dot = FindLastChar(path, '.');
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
        return std::string();
    return path.substr(dot + 1);
}

}  // namespace

// The first '(' with a later ')' marks a library member: "shapes(Box)" gives path "shapes.slb" and
// member "Box", and text after ')' is dropped. Any other name gets ".sld" unless its extension
// already is sld, in any case.
bool ParseSlideSpec(const char *name, bool ignoreBlanks, SlideSpec *spec) {
    std::string text = name ? name : "";
    *spec = SlideSpec();
    size_t open = FindFirstChar(text, '(');
    size_t close = open == std::string::npos ? std::string::npos : FindFirstChar(text, ')', open + 1);
    if (open != std::string::npos && close != std::string::npos) {
        std::string library = text.substr(0, open);
        // The library part is cut short before ".slb" is added, so the final length test can still
        // fail.
        if (library.size() > SDS_MAX_STRING - 1)
            library.resize(SDS_MAX_STRING - 1);
        spec->inLibrary = true;
        spec->path = library + ".slb";
        spec->member = text.substr(open + 1, close - open - 1);
    } else {
        bool isSld = ignoreBlanks ? HasExtension(text.c_str(), "sld") : EqualNoCase(ExtensionOf(text), "sld");
        spec->path = isSld ? text : text + ".sld";
    }
    return spec->path.size() < SDS_MAX_STRING;
}

// ---------------------------------------------------------------- reading

namespace {

const unsigned char kSlideSignature[13] = {0x41, 0x75, 0x74, 0x6F, 0x43, 0x41, 0x44,
                                           0x20, 0x53, 0x6C, 0x69, 0x64, 0x65};

unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// Two bytes as a signed 16-bit value in the slide's byte order: FF 7F reads 32767 little-endian
// and -129 big-endian.
int16_t Word(const unsigned char *p, bool little) {
    uint16_t v = little ? static_cast<uint16_t>(p[0] | (p[1] << 8)) : static_cast<uint16_t>((p[0] << 8) | p[1]);
    return static_cast<int16_t>(v);
}

int SignedByte(unsigned char c) { return static_cast<int8_t>(c); }

}  // namespace

bool ReadSlideHeader(ByteInput &in, SlideHeader *header) {
    unsigned char h[31];
    if (!in.ReadExact(h, sizeof h))
        return false;
    for (int i = 0; i < 13; ++i)
        if (Upper(h[i]) != Upper(kSlideSignature[i]))
            return false;
    // Byte 18 is the level, 1 or 2. Bytes 19 and 21 hold the high X and Y dots, read in the order
    // given by bytes 29-30, which read low byte first equal 0x1234 only in a little-endian slide.
    if (h[18] != 1 && h[18] != 2)
        return false;
    header->level = h[18];
    header->littleEndian = (h[29] | (h[30] << 8)) == 0x1234;
    header->xmax = Word(h + 19, header->littleEndian);
    header->ymax = Word(h + 21, header->littleEndian);
    return true;
}

SlideStatus ReadSlideRecords(ByteInput &in, const SlideHeader &header, SlideSink &sink) {
    const bool little = header.littleEndian;
    SlidePoint last;
    int colour = 7;
    SlidePoint polygon[kSlideMaxFillVertices];
    unsigned char w[2], b[6];
    for (;;) {
        if (!in.ReadExact(w, 2))
            return SlideStatus::kShort;
        // The record type is the high byte of the first word, wherever the byte order puts it; the
        // low byte carries data for the short records.
        unsigned type = little ? w[1] : w[0];
        unsigned low = little ? w[0] : w[1];
        // Types up to 0x7F are whole vectors: the first word itself is from.x, so it ranges over
        // 0..32767, and three more words give from.y and the end point. The start, not the end,
        // becomes the last point.
        if (type <= 0x7F) {
            if (!in.ReadExact(b, 6))
                return SlideStatus::kShort;
            SlidePoint from, to;
            from.x = Word(w, little);
            from.y = Word(b, little);
            to.x = Word(b + 2, little);
            to.y = Word(b + 4, little);
            last = from;
            if (!sink.OnVector(from, to, colour))
                return SlideStatus::kStopped;
            continue;
        }
        switch (type) {
        // Four signed bytes move both ends from the last point; the new start becomes the last
        // point.
        case 0xFB: {
            if (!in.ReadExact(b, 3))
                return SlideStatus::kShort;
            SlidePoint from = last, to = last;
            from.x += SignedByte(static_cast<unsigned char>(low));
            from.y += SignedByte(b[0]);
            to.x += SignedByte(b[1]);
            to.y += SignedByte(b[2]);
            last = from;
            if (!sink.OnVector(from, to, colour))
                return SlideStatus::kStopped;
            break;
        }
        case 0xFC:
            return SlideStatus::kEnd;
        // A polygon starts with a negative y and a count of 2 to kSlideMaxFillVertices; any other
        // 0xFD record is skipped after its four bytes. Each following record must be 0xFD too, and
        // a negative y ends the polygon only as the count-th record, so a count of 4 gives 3 or 4
        // vertices.
        case 0xFD: {
            if (!in.ReadExact(b, 4))
                return SlideStatus::kShort;
            int count = Word(b, little);
            int y = Word(b + 2, little);
            if (!(y < 0 && count > 1 && 2 * count <= 2 * kSlideMaxFillVertices))
                break;  // not a polygon start: skipped
            int vertices = 0;
            for (int i = 1; i <= count; ++i) {
                if (!in.ReadExact(w, 2))
                    return SlideStatus::kShort;
                if ((little ? w[1] : w[0]) != 0xFD)
                    return SlideStatus::kBadFill;
                if (!in.ReadExact(b, 4))
                    return SlideStatus::kShort;
                int vy = Word(b + 2, little);
                if (vy < 0) {
                    if (i != count)
                        return SlideStatus::kBadFill;
                    break;
                }
                polygon[vertices].x = Word(b, little);
                polygon[vertices].y = vy;
                ++vertices;
            }
            if (!sink.OnPolygon(polygon, vertices, colour))
                return SlideStatus::kStopped;
            break;
        }
        // One signed step in x and y from the last point; unlike 0xFB, the end becomes the last
        // point.
        case 0xFE: {
            if (!in.ReadExact(b, 1))
                return SlideStatus::kShort;
            SlidePoint from = last, to = last;
            to.x += SignedByte(static_cast<unsigned char>(low));
            to.y += SignedByte(b[0]);
            last = to;
            if (!sink.OnVector(from, to, colour))
                return SlideStatus::kStopped;
            break;
        }
        case 0xFF:
            colour = static_cast<int>(low);
            break;
        default:
            return SlideStatus::kBadRecord;
        }
    }
}

SlideStatus FindLibrarySlide(ByteInput &in, const std::string &member, uint32_t *offset) {
    if (!in.Seek(32))
        return SlideStatus::kNotFound;
    // A name that cannot be stored with its terminator never matches, but
    // the directory is still read to its end as any miss is.
    bool canMatch = member.size() <= kSlideMemberMax;
    unsigned char entry[36];
    for (;;) {
        // Entries are 36 bytes from byte 32: a name of up to 32 bytes ended by a NUL, then the
        // slide's offset as 32-bit little-endian. A name with no NUL in its 32 bytes never
        // matches.
        size_t got = in.Read(entry, sizeof entry);
        if (got != sizeof entry)
            return SlideStatus::kNotFound;  // a short entry or the end of the file
        const char *name = reinterpret_cast<const char *>(entry);
        const void *nul = std::memchr(name, 0, 32);
        if (canMatch && nul) {
            size_t len = static_cast<size_t>(static_cast<const char *>(nul) - name);
            if (EqualNoCase(name, len, member.data(), member.size())) {
                *offset = static_cast<uint32_t>(entry[32]) | (static_cast<uint32_t>(entry[33]) << 8) |
                          (static_cast<uint32_t>(entry[34]) << 16) | (static_cast<uint32_t>(entry[35]) << 24);
                // kEnd here means found; ReadSlide returns any other status as its answer.
                return SlideStatus::kEnd;
            }
        }
    }
}

SlideStatus ReadSlide(ByteInput &in, bool inLibrary, const std::string &member, SlideSink &sink) {
    if (inLibrary) {
        uint32_t offset = 0;
        SlideStatus found = FindLibrarySlide(in, member, &offset);
        if (found != SlideStatus::kEnd)
            return found;
        if (!in.Seek(offset))
            return SlideStatus::kBadHeader;
    }
    SlideHeader header;
    if (!ReadSlideHeader(in, &header))
        return SlideStatus::kBadHeader;
    if (!sink.OnHeader(header))
        return SlideStatus::kStopped;
    return ReadSlideRecords(in, header, sink);
}

SlideStatus ReadSlideFile(const std::string &path, bool inLibrary, const std::string &member, SlideSink &sink) {
    std::FILE *file = OpenHostFile(path.c_str(), "rb");
    if (!file)
        return SlideStatus::kCannotOpen;
    SlideStatus status;
    {
        ByteInput in(file);
        status = ReadSlide(in, inLibrary, member, sink);
    }
    std::fclose(file);
    return status;
}

// ---------------------------------------------------------------- vector list

bool SlideVectorList::Append(SlideSegment *segment) {
    // On no memory an owning list deletes the segment, so the caller must not use it after a false
    // return.
    Node *node = new (std::nothrow) Node{segment, tail_, nullptr};
    if (!node) {
        if (owns_)
            delete segment;
        return false;
    }
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return true;
}

SlideSegment *SlideVectorList::At(int index) {
    if (index < 0 || index >= count_)
        return nullptr;
    if (!cursor_) {
        cursor_ = head_;
        cursorIndex_ = 0;
    }
    // Start from whichever of head, cursor and tail is nearest.
    int fromCursor = index > cursorIndex_ ? index - cursorIndex_ : cursorIndex_ - index;
    // With 10 elements and the cursor at 6, index 2 is 4 steps from the cursor but 2 from the
    // head, so the walk restarts there; index 8 is 1 step from the tail and starts there.
    if (index < fromCursor) {
        cursor_ = head_;
        cursorIndex_ = 0;
    } else if (count_ - 1 - index < fromCursor) {
        cursor_ = tail_;
        cursorIndex_ = count_ - 1;
    }
    while (cursorIndex_ < index) {
        cursor_ = cursor_->next;
        ++cursorIndex_;
    }
    while (cursorIndex_ > index) {
        cursor_ = cursor_->prev;
        --cursorIndex_;
    }
    return cursor_->segment;
}

void SlideVectorList::Clear() {
    Node *node = head_;
    while (node) {
        Node *next = node->next;
        if (owns_)
            delete node->segment;
        delete node;
        node = next;
    }
    head_ = tail_ = cursor_ = nullptr;
    cursorIndex_ = -1;
    count_ = 0;
}

namespace {

class VectorListSink : public SlideSink {
public:
    explicit VectorListSink(SlideVectorList &list) : list_(list) {}
    // Clearing only once a header is accepted keeps the old segments when the file is missing or
    // is not a slide.
    bool OnHeader(const SlideHeader &) override {
        list_.Clear();
        return true;
    }
    bool OnVector(const SlidePoint &from, const SlidePoint &to, int colour) override {
        return Add(from, to, colour);
    }
    // V vertices give V-1 edges joining neighbours; the polygon is not closed back to its first
    // vertex.
    bool OnPolygon(const SlidePoint *v, int count, int colour) override {
        for (int i = 0; i + 1 < count; ++i)
            if (!Add(v[i], v[i + 1], colour))
                return false;
        return true;
    }

private:
    // A failed allocation returns false, which stops reading and keeps the segments added so far.
    bool Add(const SlidePoint &from, const SlidePoint &to, int colour) {
        SlideSegment *segment = new (std::nothrow)
            SlideSegment{static_cast<float>(from.x), static_cast<float>(from.y), static_cast<float>(to.x),
                         static_cast<float>(to.y), colour};
        return segment && list_.Append(segment);
    }
    SlideVectorList &list_;
};

}  // namespace

void LoadSlideVectors(SlideVectorList &list, const char *name) {
    SlideSpec spec;
    if (!ParseSlideSpec(name, true, &spec))
        return;
    VectorListSink sink(list);
    ReadSlideFile(spec.path, spec.inLibrary, spec.member, sink);
}

// ---------------------------------------------------------------- fitting

namespace {

// NaN gives 0; other values are held to [lo, hi] and truncated, so -3.7 becomes -3.
int TruncateTo(double v, double lo, double hi) {
    if (std::isnan(v))
        return 0;
    if (v < lo)
        v = lo;
    if (v > hi)
        v = hi;
    return static_cast<int>(v);  // truncates towards zero
}

}  // namespace

SlideFit FitSlideToRect(int xmax, int ymax, const SlideRect &rect) {
    SlideFit fit;
    double w = static_cast<double>(rect.right) - rect.left;
    double h = static_cast<double>(rect.bottom) - rect.top;
    if (xmax <= 0 || ymax <= 0 || w <= 0 || h <= 0)
        return fit;
    double slideAspect = static_cast<double>(xmax) / ymax;
    double rectAspect = w / h;
    SlideRect box = rect;
    // A 200 by 100 rectangle at (0, 0) and a 100 by 100 slide: the rectangle is wider, so m = (1 -
    // 1/2) * 200 * 0.5 = 50 and the box is (50, 0, 150, 100). Otherwise (top - bottom) is
    // negative, so m is negative and the box shrinks from top and bottom.
    if (rectAspect > slideAspect) {
        int m = static_cast<int>((1.0 - slideAspect / rectAspect) * w * 0.5);
        box.left += m;
        box.right -= m;
    } else {
        int m = static_cast<int>((1.0 - rectAspect / slideAspect) * (static_cast<double>(rect.top) - rect.bottom) * 0.5);
        box.bottom += m;
        box.top -= m;
    }
    fit.valid = true;
    fit.box = box;
    fit.sx = static_cast<float>(box.right - box.left) / static_cast<float>(xmax);
    // sy is negative so that slide y grows upwards: in the example sx is 1, sy is -1 and y0 is the
    // box's bottom, 100, so slide y 0 lands on row 100 and y 100 on row 0.
    fit.sy = static_cast<float>(box.top - box.bottom) / static_cast<float>(ymax);
    fit.x0 = static_cast<float>(box.left);
    fit.y0 = static_cast<float>(box.bottom);
    return fit;
}

void MapSlidePoint(const SlideFit &fit, int64_t x, int64_t y, int *px, int *py) {
    float fx = fit.x0 + static_cast<float>(x) * fit.sx;
    float fy = fit.y0 + static_cast<float>(y) * fit.sy;
    *px = TruncateTo(fx, -32768.0, 32767.0);
    *py = TruncateTo(fy, -32768.0, 32767.0);
}

SlideExtents MeasureSlideVectors(const SlideVectorList &list) {
    SlideExtents e;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The first segment seeds the box, so a drawing far from the origin does not take in (0, 0).
    for (const SlideVectorList::Node *n = list.Head(); n; n = n->next) {
        const SlideSegment &s = *n->segment;
        float lx = s.x1 < s.x2 ? s.x1 : s.x2, hx = s.x1 < s.x2 ? s.x2 : s.x1;
        float ly = s.y1 < s.y2 ? s.y1 : s.y2, hy = s.y1 < s.y2 ? s.y2 : s.y1;
        if (e.empty) {
            minX = lx, maxX = hx, minY = ly, maxY = hy;
            e.empty = false;
        } else {
            minX = lx < minX ? lx : minX;
            minY = ly < minY ? ly : minY;
            maxX = hx > maxX ? hx : maxX;
            maxY = hy > maxY ? hy : maxY;
        }
    }
    if (!e.empty) {
        e.minX = minX;
        e.minY = minY;
        e.width = maxX - minX;
        e.height = maxY - minY;
    }
    return e;
}

PreviewFit FitVectorsToCell(const SlideExtents &extents, const SlideRect &drawing, int margin) {
    PreviewFit fit;
    if (extents.empty)
        return fit;
    fit.left = drawing.left;
    fit.bottom = drawing.bottom;
    fit.width = static_cast<double>(drawing.right) - drawing.left;
    fit.height = static_cast<double>(drawing.bottom) - drawing.top;
    fit.minX = extents.minX;
    fit.minY = extents.minY;
    fit.extentX = extents.width;
    fit.extentY = extents.height;
    fit.margin = margin;
    double s;
    // The smaller ratio keeps the proportions: a 92 by 72 drawing with extents 200 by 100 gives
    // 0.46 and 0.72, so 0.46. A zero extent in one direction leaves the other to decide.
    if (fit.extentX > 0 && fit.extentY > 0) {
        double a = fit.width / fit.extentX, b = fit.height / fit.extentY;
        s = a < b ? a : b;
    } else if (fit.extentX > 0) {
        s = fit.width / fit.extentX;  // a horizontal line: fitted by its width
    } else if (fit.extentY > 0) {
        s = fit.height / fit.extentY;
    } else {
        s = 1.0;  // a single point: drawn at the centre
    }
    if (!std::isfinite(s))
        return fit;
    fit.scale = s;
    fit.valid = true;
    return fit;
}

void MapPreviewPoint(const PreviewFit &fit, float x, float y, int *px, int *py) {
    const double m = fit.margin, s = fit.scale;
    // x is centred in the drawing width, then moved right by the margin less 2; y is flipped about
    // the bottom. With margin 4, left 4, bottom 96, width and height 92, extents 92 from 0 and
    // scale 1, point (0, 0) maps to (6, 96) and (92, 92) to (98, 4).
    double fx = fit.left + (fit.width - s * fit.extentX) * 0.5 + (x - fit.minX) * s + m - 2.0;
    double fy = fit.bottom + 2 * m - ((fit.height - s * fit.extentY) * 0.5 + (y - fit.minY) * s + m) - 4.0;
    const double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    *px = TruncateTo(fx, lo, hi);
    *py = TruncateTo(fy, lo, hi);
}
