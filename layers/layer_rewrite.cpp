// layer_rewrite.cpp - the objects of a layer that selection sets do not
// reach: block definitions are rebuilt through sds_entmake, references with
// attributes are repaired in place or made again.
//
// Layer names are compared without regard to case everywhere: objects may
// spell a layer otherwise than its table record does, and it is the same
// layer for the host.
#include "layers/layer_rewrite.h"

#include <array>
#include <cstring>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "layers/layer_support.h"

namespace {

const char kScanningBlocks[] = "\n查詢塊表 ";
// "\r" and 22 blanks: wipes the progress text off the command line
const char kWipeProgress[] = "\r                      ";

// Block flags: external reference (4), dependent on one (16), resolved (32).
const int kXrefBlockFlags = 4 | 16 | 32;

// An entity list from the host, released with the holder.
class EntityList {
public:
    explicit EntityList(sds_resbuf *list = nullptr) : list_(list) {}
    ~EntityList() { Reset(); }
    EntityList(const EntityList &) = delete;
    EntityList &operator=(const EntityList &) = delete;
    void Reset(sds_resbuf *list = nullptr) {
        if (list_) sds_relrb(list_);
        list_ = list;
    }
    sds_resbuf *get() const { return list_; }
    explicit operator bool() const { return list_ != nullptr; }

private:
    sds_resbuf *list_;
};

// The application list that makes sds_entgetx return the extended data of
// every application, so that made-again objects keep all of it.
class AllApplications {
public:
    AllApplications() : list_(sds_buildlist(1001, "*", 0)) {}
    ~AllApplications() {
        if (list_) sds_relrb(list_);
    }
    AllApplications(const AllApplications &) = delete;
    AllApplications &operator=(const AllApplications &) = delete;
    const sds_resbuf *get() const { return list_; }

private:
    sds_resbuf *list_;
};

using EntityName = std::array<long, 2>;

EntityName NameOf(const sds_name name) { return {name[0], name[1]}; }

std::string GroupText(sds_resbuf *list, int code) {
    const sds_resbuf *node = FindGroupCode(list, code);
    return node && node->resval.rstring ? node->resval.rstring : std::string();
}

int GroupShort(sds_resbuf *list, int code) {
    const sds_resbuf *node = FindGroupCode(list, code);
    return node ? node->resval.rint : 0;
}

// Writes `value` into string group `code` of the list. False when the list
// has no such group or the memory cannot be had.
bool SetGroupText(sds_resbuf *list, int code, const std::string &value) {
    sds_resbuf *node = FindGroupCode(list, code);
    if (!node) return false;
    char *text = ResizeString(node->resval.rstring, value.size() + 1);
    if (!text) return false;
    std::memcpy(text, value.c_str(), value.size() + 1);
    node->resval.rstring = text;
    return true;
}

// The type of an entity list (group 0, which a list may also carry as
// RTDXF0), upper case.
std::string TypeOf(sds_resbuf *list) {
    std::string type = GroupText(list, 0);
    if (type.empty()) type = GroupText(list, RTDXF0);
    return MbcsUpper(type);
}

bool IsComplexHead(sds_resbuf *list) {
    std::string type = TypeOf(list);
    return type == "POLYLINE" || (type == "INSERT" && GroupShort(list, 66) == 1);
}

bool OnAnyLayer(const std::string &layer, const std::vector<std::string> &layers) {
    for (const std::string &l : layers)
        if (MbcsEqualNoCase(layer, l)) return true;
    return false;
}

void SendLayerOption(const char *option, const std::string &layer) {
    sds_command(RTSTR, "-layer", RTSTR, option, RTSTR, layer.c_str(), RTSTR, "", RTNONE);
}

// Erases an entity, unlocking its layer for the moment when it is locked.
void EraseOnAnyLayer(const sds_name entity, const std::string &layer) {
    const bool locked = IsLayerLocked(layer.c_str()) != 0;
    if (locked) SendLayerOption("u", layer);
    sds_entdel(entity);
    if (locked) SendLayerOption("lo", layer);
}

// Erases every reference to `block` and purges the block.
void EraseReferencesAndPurge(const std::string &block) {
    const std::string pattern = WildcardLiteral(block);
    sds_resbuf *filter = sds_buildlist(-4, "<AND", RTDXF0, "INSERT", 2, pattern.c_str(), -4, "AND>", 0);
    HeldSet references;
    if (filter) {
        references.Get("X", nullptr, nullptr, filter);
        sds_relrb(filter);
    }
    long count = references.Length();
    for (long i = 0; i < count; ++i) {
        sds_name entity;
        if (sds_ssname(references.Name(), i, entity) != RTNORM) continue;
        EraseOnAnyLayer(entity, layers::EntityLayer(entity));
    }
    references.Free();
    sds_name header;
    if (sds_tblobjname("BLOCK", block.c_str(), header) == RTNORM)
        sds_command(RTSTR, "purge", RTSTR, "b", RTSTR, block.c_str(), RTSTR, "A", RTNONE);
}

// The first object of a definition, from its header: group -2 when the
// header carries it, else the host's step from the header into it.
bool FirstObjectOf(const sds_name header, sds_resbuf *headerList, sds_name first) {
    const sds_resbuf *node = FindGroupCode(headerList, -2);
    if (node) {
        first[0] = node->resval.rlname[0];
        first[1] = node->resval.rlname[1];
        return first[0] != 0 || first[1] != 0;
    }
    return sds_entnext(header, first) == RTNORM;
}

// Anonymous blocks (names beginning with "*") cannot be redefined by name:
// a made definition would get a new name and the references would keep the
// old one. Their objects are changed in place instead.
void RewriteAnonymousBlock(const sds_name first, const std::vector<std::string> &layers, bool merge,
                           const std::string &target, const AllApplications &apps) {
    sds_name entity = {first[0], first[1]};
    std::string ownerLayer;
    bool more = true;
    while (more) {
        EntityList list(sds_entgetx(entity, apps.get()));
        if (!list) break;
        std::string type = TypeOf(list.get());
        if (IsComplexHead(list.get())) ownerLayer = GroupText(list.get(), 8);
        if (OnAnyLayer(GroupText(list.get(), 8), layers)) {
            if (merge) {
                if (SetGroupText(list.get(), 8, target)) sds_entmod(list.get());
            } else if (type == "SEQEND") {
                if (SetGroupText(list.get(), 8, ownerLayer)) sds_entmod(list.get());
            } else if (type != "VERTEX" && type != "ATTRIB") {
                // the host erases a head's parts with it; the step below
                // passes over erased objects
                sds_entdel(entity);
            } else if (SetGroupText(list.get(), 8, ownerLayer)) {
                // a part cannot be erased on its own: it takes its head's layer
                sds_entmod(list.get());
            }
        }
        sds_name next;
        more = sds_entnext(entity, next) == RTNORM;
        entity[0] = next[0];
        entity[1] = next[1];
    }
}

}  // namespace

void FindBlocksUsingLayer(std::string layer, std::vector<std::string> &blocks) {
    sds_printf(kScanningBlocks);
    for (sds_resbuf *record = sds_tblnext("block", 1); record; record = sds_tblnext("block", 0)) {
        EntityList held(record);
        if (GroupShort(record, 70) & kXrefBlockFlags) continue;
        std::string name = GroupText(record, 2);
        sds_name entity;
        if (name.empty() || sds_tblobjname("block", name.c_str(), entity) != RTNORM) continue;
        for (;;) {
            EntityList list(sds_entget(entity));
            if (!list) break;
            if (MbcsEqualNoCase(GroupText(list.get(), 8), layer)) {
                blocks.push_back(name);
                break;
            }
            sds_name next;
            if (sds_entnext(entity, next) != RTNORM) break;
            entity[0] = next[0];
            entity[1] = next[1];
        }
    }
    sds_printf(kWipeProgress);
}

void RewriteBlockDefinition(std::string block, const std::vector<std::string> &layers, std::string mode,
                            std::string target) {
    const bool merge = MbcsEqualNoCase(mode, "MERGE");
    sds_name header;
    if (sds_tblobjname("BLOCK", block.c_str(), header) != RTNORM) return;
    AllApplications apps;
    EntityList headerList(sds_entgetx(header, apps.get()));
    if (!headerList) return;
    sds_name entity;
    bool more = FirstObjectOf(header, headerList.get(), entity);

    if (!block.empty() && block[0] == '*') {
        if (OnAnyLayer(GroupText(headerList.get(), 8), layers) && SetGroupText(headerList.get(), 8, "0"))
            sds_entmod(headerList.get());
        if (more) RewriteAnonymousBlock(entity, layers, merge, target, apps);
        if (!merge) {
            sds_name first;
            if (sds_entnext(header, first) != RTNORM) EraseReferencesAndPurge(block);
        }
        return;
    }

    SetGroupText(headerList.get(), 8, "0");
    if (sds_entmake(headerList.get()) != RTNORM) return;
    headerList.Reset();

    std::string ownerLayer;
    while (more) {
        EntityList list(sds_entgetx(entity, apps.get()));
        if (!list) break;
        bool isHead = IsComplexHead(list.get());
        if (isHead) ownerLayer = GroupText(list.get(), 8);
        if (OnAnyLayer(GroupText(list.get(), 8), layers)) {
            if (merge) {
                if (SetGroupText(list.get(), 8, target)) sds_entmake(list.get());
            } else if (TypeOf(list.get()) == "SEQEND") {
                // a kept head keeps its end marker
                if (SetGroupText(list.get(), 8, ownerLayer)) sds_entmake(list.get());
            } else if (isHead) {
                // the head goes with all its parts, up to its end marker
                for (;;) {
                    sds_name next;
                    if (sds_entnext(entity, next) != RTNORM) {
                        more = false;
                        break;
                    }
                    entity[0] = next[0];
                    entity[1] = next[1];
                    EntityList part(sds_entgetx(entity, apps.get()));
                    if (!part || TypeOf(part.get()) == "SEQEND") break;
                }
            }
        } else {
            sds_entmake(list.get());
        }
        if (!more) break;
        sds_name next;
        more = sds_entnext(entity, next) == RTNORM;
        entity[0] = next[0];
        entity[1] = next[1];
    }
    sds_resbuf *end = sds_buildlist(RTDXF0, "ENDBLK", 0);
    if (end) {
        sds_entmake(end);
        sds_relrb(end);
    }

    if (merge) return;
    sds_name first;
    if (sds_tblobjname("BLOCK", block.c_str(), header) == RTNORM && sds_entnext(header, first) == RTERROR)
        EraseReferencesAndPurge(block);
}

void RewriteInsertAttributes(std::string layer, std::string mode, std::string target) {
    const bool merge = MbcsEqualNoCase(mode, "MERGE");
    sds_resbuf *filter = sds_buildlist(RTDXF0, "INSERT", 66, 1, 0);
    if (!filter) return;
    HeldSet references;
    references.Get("X", nullptr, nullptr, filter);
    sds_relrb(filter);
    AllApplications apps;

    long count = references.Length();
    for (long i = 0; i < count; ++i) {
        sds_name reference;
        if (sds_ssname(references.Name(), i, reference) != RTNORM) continue;
        std::string referenceLayer = layers::EntityLayer(reference);
        std::vector<EntityName> kept{NameOf(reference)};
        bool dropped = false;
        bool hasEnd = false;
        sds_name part = {reference[0], reference[1]};
        sds_name end = {0, 0};
        for (;;) {
            sds_name next;
            if (sds_entnext(part, next) != RTNORM) break;
            part[0] = next[0];
            part[1] = next[1];
            EntityList list(sds_entgetx(part, apps.get()));
            if (!list) break;
            std::string type = TypeOf(list.get());
            if (type == "SEQEND") {
                end[0] = part[0];
                end[1] = part[1];
                hasEnd = true;
                break;
            }
            if (type != "ATTRIB") break;
            if (MbcsEqualNoCase(GroupText(list.get(), 8), layer)) {
                if (merge) {
                    if (SetGroupText(list.get(), 8, target)) sds_entmod(list.get());
                    kept.push_back(NameOf(part));
                } else {
                    dropped = true;
                }
            } else {
                kept.push_back(NameOf(part));
            }
        }
        if (!hasEnd) continue;
        EntityList endList(sds_entgetx(end, apps.get()));
        if (!endList) continue;
        const bool endOnLayer = MbcsEqualNoCase(GroupText(endList.get(), 8), layer);
        if (!dropped && !endOnLayer) continue;

        if (kept.size() > 1) {
            bool made = true;
            for (const EntityName &member : kept) {
                sds_name name = {member[0], member[1]};
                EntityList list(sds_entgetx(name, apps.get()));
                if (!list || sds_entmake(list.get()) != RTNORM) {
                    made = false;
                    break;
                }
            }
            if (!made || !SetGroupText(endList.get(), 8, referenceLayer) || sds_entmake(endList.get()) != RTNORM)
                continue;  // the old reference stays whole
        } else {
            EntityList list(sds_entgetx(reference, apps.get()));
            if (!list) continue;
            sds_resbuf *flag = FindGroupCode(list.get(), 66);
            if (flag) flag->resval.rint = 0;
            if (sds_entmake(list.get()) != RTNORM) continue;
        }
        EraseOnAnyLayer(reference, referenceLayer);
    }
}

void MoveComplexParts(const std::vector<std::string> &layers, const std::string &target) {
    sds_resbuf *filter = sds_buildlist(RTDXF0, "POLYLINE", 0);
    if (!filter) return;
    HeldSet polylines;
    polylines.Get("X", nullptr, nullptr, filter);
    sds_relrb(filter);
    long count = polylines.Length();
    for (long i = 0; i < count; ++i) {
        sds_name part;
        if (sds_ssname(polylines.Name(), i, part) != RTNORM) continue;
        std::string to = target;
        if (to.empty()) {
            EntityList head(sds_entget(part));
            to = head ? GroupText(head.get(), 8) : std::string();
            if (to.empty() || OnAnyLayer(to, layers)) continue;
        }
        for (;;) {
            sds_name next;
            if (sds_entnext(part, next) != RTNORM) break;
            part[0] = next[0];
            part[1] = next[1];
            EntityList list(sds_entget(part));
            if (!list) break;
            std::string type = TypeOf(list.get());
            if (type != "VERTEX" && type != "SEQEND") break;
            if (OnAnyLayer(GroupText(list.get(), 8), layers) && SetGroupText(list.get(), 8, to))
                sds_entmod(list.get());
            if (type == "SEQEND") break;
        }
    }
}

bool KeepLayoutViewport(const sds_name entity) {
    EntityList list(sds_entget(entity));
    if (!list || TypeOf(list.get()) != "VIEWPORT") return false;
    const sds_resbuf *number = FindGroupCode(list.get(), 69);
    if (!number || number->resval.rint != 1) return false;
    if (SetGroupText(list.get(), 8, "0")) sds_entmod(list.get());
    return true;
}

std::string WildcardLiteral(const std::string &name) {
    static const char kSpecial[] = "#@.*?~[]-,`";
    std::string pattern;
    for (const char *p = name.c_str(); *p;) {
        std::size_t length = MbcsCharLength(p);
        if (length == 1 && std::strchr(kSpecial, *p)) pattern += '`';
        pattern.append(p, length);
        p += length;
    }
    return pattern;
}

void SplitAtChar(const char *text, std::vector<std::string> &pieces, char separator) {
    if (!text) return;
    const char *rest = text;
    for (const char *at = MbcsFindChar(rest, separator); at && at > rest; at = MbcsFindChar(rest, separator)) {
        pieces.emplace_back(rest, static_cast<size_t>(at - rest));
        rest = at + 1;
    }
    if (*rest) pieces.emplace_back(rest);
}
