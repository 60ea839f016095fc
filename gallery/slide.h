// Slide files (".sld") and slide libraries (".slb"): names, header, records,
// the vector list of the Gallery previews and the two fitting rules.
#ifndef TOLLEX_GALLERY_SLIDE_H
#define TOLLEX_GALLERY_SLIDE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "gallery/byte_input.h"

// ---------------------------------------------------------------- names

// "lib(member)" names a member of lib.slb, anything else a slide file.
struct SlideSpec {
    bool inLibrary = false;
    std::string path;    // library name + ".slb", or the file name (+ ".sld")
    std::string member;  // slide name inside the library
};

// Parses a slide name. `ignoreBlanks` makes the ".sld" test ignore blanks in
// the extension (as the vector loader does). False when the resulting path
// would not fit a 512-byte path buffer.
bool ParseSlideSpec(const char *name, bool ignoreBlanks, SlideSpec *spec);

// Longest member name a library directory can hold (32 bytes with the NUL).
enum { kSlideMemberMax = 31 };

// ---------------------------------------------------------------- reading

struct SlideHeader {
    int level = 0;
    bool littleEndian = true;
    int xmax = 0;  // high X dot
    int ymax = 0;  // high Y dot
};

// A point in slide coordinates. Offset records move the last point by small
// steps, so a long slide may walk far outside 16 bits.
struct SlidePoint {
    int64_t x = 0;
    int64_t y = 0;
};

enum { kSlideMaxFillVertices = 10 };

// Receives what a slide draws. A false return stops reading.
class SlideSink {
public:
    virtual ~SlideSink() = default;
    virtual bool OnHeader(const SlideHeader &header) = 0;
    virtual bool OnVector(const SlidePoint &from, const SlidePoint &to, int colour) = 0;
    virtual bool OnPolygon(const SlidePoint *vertices, int count, int colour) = 0;
};

enum class SlideStatus {
    kEnd,         // end-of-file record
    kShort,       // the data ended before the end record
    kBadHeader,   // short header, wrong identification or level
    kBadRecord,   // type byte 0x80..0xFA
    kBadFill,     // a polygon's follow-on record is wrong
    kNotFound,    // no such library member, or a short directory entry
    kCannotOpen,  // the file cannot be opened
    kStopped,     // the sink asked to stop
};

// Reads and checks the 31-byte header at the current position.
bool ReadSlideHeader(ByteInput &in, SlideHeader *header);

// Reads records after the header until the end record or a failure. The
// colour starts as 7 and the last point as (0, 0).
SlideStatus ReadSlideRecords(ByteInput &in, const SlideHeader &header, SlideSink &sink);

// Looks `member` up in the directory of a slide library (from byte 32) and
// gives the offset of its slide. Member names are compared without regard
// to case; a name longer than 31 bytes never matches.
SlideStatus FindLibrarySlide(ByteInput &in, const std::string &member, uint32_t *offset);

// A whole slide from `in`: for a library, the member is looked up first.
SlideStatus ReadSlide(ByteInput &in, bool inLibrary, const std::string &member, SlideSink &sink);

// The same from a file on disk.
SlideStatus ReadSlideFile(const std::string &path, bool inLibrary, const std::string &member, SlideSink &sink);

// ---------------------------------------------------------------- vector list

struct SlideSegment {
    float x1, y1, x2, y2;
    int32_t colour;
};

// A doubly linked list of segments with a cursor for sequential indexed
// access. When it owns its elements (the default), clearing it deletes them.
class SlideVectorList {
public:
    struct Node {
        SlideSegment *segment;
        Node *prev;
        Node *next;
    };

    SlideVectorList() = default;
    ~SlideVectorList() { Clear(); }
    SlideVectorList(const SlideVectorList &) = delete;
    SlideVectorList &operator=(const SlideVectorList &) = delete;

    int Count() const { return count_; }
    // Appends at the tail; false (and nothing kept) when no memory.
    bool Append(SlideSegment *segment);
    // The element at `index`, or null. Walks from the cursor, so stepping
    // through the list in order is cheap.
    SlideSegment *At(int index);
    // Removes all nodes (and, when owning, their segments) and resets.
    void Clear();
    const Node *Head() const { return head_; }
    const Node *Tail() const { return tail_; }
    bool OwnsElements() const { return owns_; }
    void SetOwnsElements(bool owns) { owns_ = owns; }

private:
    int count_ = 0;
    Node *cursor_ = nullptr;
    int cursorIndex_ = -1;
    Node *head_ = nullptr;
    Node *tail_ = nullptr;
    bool owns_ = true;
};

// Reads the slide `name` (no search path: the library or file name is
// opened as it stands). Once the header has been accepted the list is
// cleared; then one segment per drawn vector and V-1 per polygon of V
// vertices. A failure keeps the segments read so far.
void LoadSlideVectors(SlideVectorList &list, const char *name);

// ---------------------------------------------------------------- fitting

// A Windows-style rectangle: top < bottom.
struct SlideRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// How a slide of 0..xmax by 0..ymax is fitted into a rectangle, keeping the
// slide's proportions and centring it. Not valid for an empty rectangle or a
// header without a positive size.
struct SlideFit {
    bool valid = false;
    SlideRect box;  // the rectangle after the margins
    float x0 = 0, y0 = 0, sx = 0, sy = 0;
};
SlideFit FitSlideToRect(int xmax, int ymax, const SlideRect &rect);

// Slide point to device point (32-bit float arithmetic, truncated towards
// zero, limited to 16 bits).
void MapSlidePoint(const SlideFit &fit, int64_t x, int64_t y, int *px, int *py);

// The segments' bounding box.
struct SlideExtents {
    bool empty = true;
    float minX = 0, minY = 0, width = 0, height = 0;
};
SlideExtents MeasureSlideVectors(const SlideVectorList &list);

// How a preview cell fits segments into its drawing rectangle (the cell less
// `margin` on every side). When all segments collapse to one point it is
// drawn at the centre.
struct PreviewFit {
    bool valid = false;
    double left = 0, bottom = 0, width = 0, height = 0, scale = 0;
    double minX = 0, minY = 0, extentX = 0, extentY = 0;
    int margin = 4;
};
PreviewFit FitVectorsToCell(const SlideExtents &extents, const SlideRect &drawing, int margin = 4);
void MapPreviewPoint(const PreviewFit &fit, float x, float y, int *px, int *py);

#endif
