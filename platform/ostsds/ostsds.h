// ostsds.h - the maker's helper library as the drafting shortcuts use it:
// the global AdsFunc (a ZAdsFunc) that reads and writes entity groups, makes
// lines and picks one entity through a filter, ZEntity for a picked entity
// and ZRbList, a result-buffer list that releases itself.
//
// Everything goes through the host API of frame/sds.h. Functions return the
// host's statuses: RTNORM on success, RTERROR (or the prompt's own status)
// otherwise. Strings copied out are cut to the buffer and always ended.
#pragma once

#include <cstddef>

#include "frame/sds.h"
#include "platform/geomlib/point3d.h"

// A result-buffer list the object owns and releases with sds_relrb. Nodes
// and strings come from the host's allocator. An allocation that fails
// leaves the list as it was and marks it not Ok().
class ZRbList {
public:
    ZRbList() = default;
    explicit ZRbList(sds_resbuf *list) : head_(list) {}
    ~ZRbList() { Reset(); }
    ZRbList(const ZRbList &) = delete;
    ZRbList &operator=(const ZRbList &) = delete;

    // Appends a node. A string of group 0 is stored with the code RTDXF0,
    // since a plain 0 ends lists given to the host.
    ZRbList &AddString(int code, const char *text);
    ZRbList &AddReal(int code, double value);
    ZRbList &AddShort(int code, int value);
    ZRbList &AddPoint(int code, const Point3d &point);

    sds_resbuf *Get() const { return head_; }
    bool Empty() const { return head_ == nullptr; }
    bool Ok() const { return ok_; }
    // Gives the list up to the caller.
    sds_resbuf *Release();
    // Releases the list held and holds `list` instead.
    void Reset(sds_resbuf *list = nullptr);

private:
    ZRbList &Append(sds_resbuf *node);
    sds_resbuf *head_ = nullptr;
    bool ok_ = true;
};

// An entity the user picked and the point of the pick.
struct ZEntity {
    sds_name name = {0, 0};
    sds_point pick = {0, 0, 0};
};

class ZAdsFunc {
public:
    // The string of the entity's group `code` into `buffer` (of `size`
    // bytes); RTERROR, with an empty buffer, when the entity or the group
    // cannot be read.
    int GetEntString(const sds_name entity, int code, char *buffer, std::size_t size);
    template <std::size_t N> int GetEntString(const sds_name entity, int code, char (&buffer)[N]) {
        return GetEntString(entity, code, buffer, N);
    }
    // The same from an entity list.
    int GetEntString(const sds_resbuf *list, int code, char *buffer, std::size_t size);
    template <std::size_t N> int GetEntString(const sds_resbuf *list, int code, char (&buffer)[N]) {
        return GetEntString(list, code, buffer, N);
    }

    // Gives the entity's group `code` the string (adding the group when the
    // entity lacks it) and writes the entity back; with group 8 the entity
    // moves to that layer. The host's status of the write.
    int SetEntString(const sds_name entity, int code, const char *text);

    // Gives the real group `code` of an entity list the value, adding the
    // group (before any extended data) when the list lacks it. The list is
    // not written back.
    int SetEntReal(sds_resbuf *list, int code, double value);

    // A point or a real group of an entity list.
    int GetEntPoint(const sds_resbuf *list, int code, Point3d &point);
    int GetEntReal(const sds_resbuf *list, int code, double &value);

    // Makes a line from `start` to `end` on the layer with the colour (256:
    // by layer). The status of sds_entmake.
    int MakeLine(const Point3d &start, const Point3d &end, const char *layer, int colour);

    // Lets the user pick one entity with the prompt. RTNORM when the picked
    // entity passes the filter (string conditions of the filter, wildcards
    // allowed, compared without regard to case); RTREJ when it does not; the
    // pick's own status otherwise (a missed pick or Enter is RTERROR).
    int SelectEntity(const char *prompt, ZEntity &entity, const sds_resbuf *filter);

    // The end points (groups 10 and 11) of a line.
    int GetLine2P(const sds_name entity, Point3d &first, Point3d &second);
};

extern ZAdsFunc AdsFunc;
