/*
 * Turns an object that is nested in block inserts into an ordinary top-level copy that sits where
 * the object is seen. CopyNestedObject cleans the object's entity list, makes a hidden copy, wraps
 * it in an anonymous block, and re-creates each container insert, innermost first, using that
 * block in place of the original one. Each re-created insert is exploded, so the copy is carried
 * out through one level of nesting at a time. The list-cleaning, anonymous-block and visibility
 * helpers serve that loop. The result set holds the pieces that remain at the outermost level.
 */
#include "blocks/nested_copy.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "blocks/block_support.h"
#include "frame/utilities.h"

using blocks::GroupText;
using blocks::HeldList;

namespace {

// ---- list editing ------------------------------------------------------

// A string node from the host's allocator, so that sds_relrb frees it with
// the list.
sds_resbuf *NewTextNode(int code, const std::string &text) {
    // The string must come from sds_malloc rather than new, because sds_relrb releases it together
    // with the node. If that allocation fails, the node is released and null is returned.
    sds_resbuf *node = sds_newrb(static_cast<short>(code));
    if (!node) return nullptr;
    node->resval.rstring = static_cast<char *>(sds_malloc(text.size() + 1));
    if (!node->resval.rstring) {
        sds_relrb(node);
        return nullptr;
    }
    std::memcpy(node->resval.rstring, text.c_str(), text.size() + 1);
    return node;
}

sds_resbuf *NewShortNode(int code, int value) {
    sds_resbuf *node = sds_newrb(static_cast<short>(code));
    if (node) node->resval.rint = static_cast<short>(value);
    return node;
}

// Returns the zero-based position of the first node with this group code, or -1 when no node has
// it, in the form ListRemoveAt expects.
int IndexOf(const sds_resbuf *list, int code) {
    int i = 0;
    for (const sds_resbuf *n = list; n; n = n->rbnext, ++i)
        if (n->restype == code) return i;
    return -1;
}

void RemoveFirst(sds_resbuf **list, int code) {
    int i = IndexOf(*list, code);
    if (i >= 0) ListRemoveAt(list, i);
}

void Append(sds_resbuf **list, sds_resbuf *node) {
    // A null node, for example from a failed NewShortNode, is ignored. Its rbnext is cleared so
    // that only this one node is appended.
    if (!node) return;
    node->rbnext = nullptr;
    ListAppend(list, node);
}

// Sets a 16-bit group, appending it when the list lacks it.
void SetShort(sds_resbuf **list, int code, int value) {
    if (sds_resbuf *n = FindGroupCode(*list, code)) n->resval.rint = static_cast<short>(value);
    else Append(list, NewShortNode(code, value));
}

// Replaces the text of a string group.
void SetText(sds_resbuf *node, const std::string &text) {
    // If the resize fails, the old text is kept unchanged.
    char *fresh = ResizeString(node->resval.rstring, text.size() + 1);
    if (!fresh) return;
    std::memcpy(fresh, text.c_str(), text.size() + 1);
    node->resval.rstring = fresh;
}

bool SameName(const sds_name a, const sds_name b) { return a[0] == b[0] && a[1] == b[1]; }

// ---- selection sets ----------------------------------------------------

void NewEmptySet(sds_name set) {
    set[0] = set[1] = 0;
    sds_ssadd(nullptr, nullptr, set);
}

void AddToSet(sds_name set, const sds_name entity) { sds_ssadd(entity, set, set); }

// The names are copied out first because callers such as MakeAnonymousBlock delete entities while
// they iterate over the set.
std::vector<std::array<long, 2>> Members(const sds_name set) {
    std::vector<std::array<long, 2>> out;
    long n = 0;
    if (sds_sslength(set, &n) != RTNORM) return out;
    for (long i = 0; i < n; ++i) {
        sds_name e;
        if (sds_ssname(set, i, e) == RTNORM) out.push_back({e[0], e[1]});
    }
    return out;
}

// ---- tables ------------------------------------------------------------

// The flags (group 70) of a table record, or -1 when it cannot be read.
int RecordFlags(const char *table, const std::string &name) {
    sds_name record;
    // An empty name is treated like a missing record and gives -1.
    if (name.empty() || sds_tblobjname(table, name.c_str(), record) != RTNORM) return -1;
    HeldList list(sds_entget(record));
    if (!list) return -1;
    return blocks::GroupShort(list.get(), 70, 0);
}

// The current text style (TEXTSTYLE), or "" when it is not one a text can
// use: missing, or itself a shape style.
std::string CurrentTextStyle() {
    sds_resbuf value;
    value.rbnext = nullptr;
    // Any failure reading TEXTSTYLE gives "", which makes FixTableReferences remove group 7
    // instead of replacing it.
    if (sds_getvar("TEXTSTYLE", &value) != RTNORM || value.restype != RTSTR || !value.resval.rstring) return "";
    std::string name = value.resval.rstring;
    sds_free(value.resval.rstring);
    int flags = RecordFlags("style", name);
    // Bit 1 of a style's flags marks a shape style, which a text cannot use.
    return flags < 0 || (flags & 1) ? "" : name;
}

// The block definition's header, read.
HeldList BlockHeader(const std::string &block, sds_name header) {
    // On failure the returned list is empty and `header` must not be used.
    if (block.empty() || sds_tblobjname("block", block.c_str(), header) != RTNORM) return HeldList();
    return HeldList(sds_entget(header));
}

bool IsAttributeType(const sds_resbuf *list) { return GroupText(list, 0) == "ATTRIB"; }

}  // namespace

// ---- cleaning a list for sds_entmake -----------------------------------

void FixTableReferences(sds_resbuf **list) {
    struct Reference {
        int code;
        const char *table;
    };
    // Line type, text style and layer are always checked. The dimension style is checked only for
    // the three types that carry it in group 3.
    std::vector<Reference> refs = {{6, "ltype"}, {7, "style"}, {8, "layer"}};
    std::string type = GroupText(*list, 0);
    if (type == "DIMENSION" || type == "TOLERANCE" || type == "LEADER") refs.push_back({3, "dimstyle"});
    for (const Reference &ref : refs) {
        sds_resbuf *node = FindGroupCode(*list, ref.code);
        if (!node || !node->resval.rstring) continue;
        int flags = RecordFlags(ref.table, node->resval.rstring);
        // Only references whose record has bit 1 set are changed. For example, group 8 naming a
        // frozen layer is removed, so the copy is made on whatever layer is current.
        if (flags < 0 || !(flags & 1)) continue;
        // a frozen layer, a shape style: the host's current setting applies
        std::string current = ref.code == 7 ? CurrentTextStyle() : std::string();
        if (!current.empty()) SetText(node, current);
        else RemoveFirst(list, ref.code);
    }
}

void CleanEntityList(sds_resbuf **list) {
    // Removes the entity name, handle, group 102 and paper-space flag, so that sds_entmake creates
    // a new object rather than pointing back at the source.
    for (int code : {-1, 5, 102, 67}) RemoveFirst(list, code);
    FixTableReferences(list);
    // A missing color becomes 256 (BYLAYER) and a missing line type becomes "BYLAYER", so the copy
    // does not take the current settings instead.
    if (!FindGroupCode(*list, 62)) Append(list, NewShortNode(62, 256));
    if (!FindGroupCode(*list, 6)) Append(list, NewTextNode(6, "BYLAYER"));
    std::string type = GroupText(*list, 0);
    // An attribute is remade as an attribute definition. Its prompt (group 3) becomes its current
    // text (group 1), and its first subclass marker is dropped.
    if (type == "ATTRIB") {
        RemoveFirst(list, 3);
        SetText(FindGroupCode(*list, 0), "ATTDEF");
        Append(list, NewTextNode(3, GroupText(*list, 1)));
        RemoveFirst(list, 100);
    } else if (type == "HATCH") {
        // For a hatch, the associativity flag and the count of source boundary objects are zeroed,
        // and the first 330 link is removed, so the copy is not tied to the source's boundaries.
        if (sds_resbuf *n = FindGroupCode(*list, 71)) n->resval.rint = 0;
        if (sds_resbuf *n = FindGroupCode(*list, 97)) {
            if (n->restype == 97) n->resval.rlong = 0;
        }
        RemoveFirst(list, 330);
    } else if (type == "MTEXT") {
        RemoveFirst(list, 50);
    }
}

// ---- anonymous blocks --------------------------------------------------

int BeginBlockDefinition(const char *name, const sds_point base) {
    // A name beginning with '*', such as "*U", sets the anonymous-block flag.
    int flags = name[0] == '*' ? 1 : 0;
    sds_resbuf *head = sds_buildlist(RTDXF0, "BLOCK", 2, name, 10, base, 70, flags, 0);
    if (!head) {
        sds_printf("\nCan not create block head!");
        return 0;
    }
    int status = sds_entmake(head);
    sds_relrb(head);
    if (status != RTNORM) {
        sds_printf("\nCan not create block!");
        return 0;
    }
    return 1;
}

int AddEntityToBlock(const sds_name entity) {
    HeldList list(sds_entget(entity));
    if (!list) return 1;
    std::string type = GroupText(list.get(), 0);
    // The type is upper-cased so that the comparisons below do not depend on case.
    for (char &c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // These types are made in the walk below, right after the object that owns them. Skipping them
    // here prevents them from being added twice.
    if (type == "VERTEX" || type == "SEQEND") return 1;  // they travel with their owner
    if (sds_entmake(list.get()) != RTNORM) {
        sds_fail("\nCan not add to block!\n");
        return 0;
    }
    // Only a POLYLINE, or an object whose group 66 is 1, has followers to copy.
    if (type != "POLYLINE" && blocks::GroupShort(list.get(), 66, 0) != 1) return 1;
    // the vertices (or attributes) and the end marker follow their owner
    sds_name walk = {entity[0], entity[1]};
    sds_name next;
    while (sds_entnext(walk, next) == RTNORM) {
        HeldList sub(sds_entget(next));
        if (!sub) break;
        std::string subType = GroupText(sub.get(), 0);
        // The walk stops at the first entity that is not a vertex, attribute or end marker, and
        // also right after the SEQEND.
        if (subType != "VERTEX" && subType != "SEQEND" && subType != "ATTRIB") break;
        if (sds_entmake(sub.get()) != RTNORM) {
            sds_fail("\nCan not add to block!\n");
            return 0;
        }
        if (subType == "SEQEND") break;
        walk[0] = next[0];
        walk[1] = next[1];
    }
    return 1;
}

int EndBlockDefinition(std::string *name) {
    sds_resbuf *end = sds_buildlist(RTDXF0, "ENDBLK", 0);
    if (!end) {
        sds_printf("\nCan not create block trail 1!");
        return 0;
    }
    int status = sds_entmake(end);
    sds_relrb(end);
    // For an anonymous block, ending the definition returns RTKWORD, and the name the host chose
    // is then read with sds_getinput.
    if (status != RTKWORD) {
        sds_printf("\nCan not create block trail 2!");
        return 0;
    }
    char buffer[SDS_MAX_STRING] = {};
    if (sds_getinput(buffer) != RTNORM) {
        sds_printf("\nCan not create block trail 3!");
        return 0;
    }
    *name = buffer;
    return 1;
}

int MakeAnonymousBlock(const sds_name set, const sds_point base, std::string *name) {
    // Each member of `set` is copied into the new definition and then deleted from the drawing, so
    // the set's objects no longer exist afterwards.
    if (!BeginBlockDefinition("*U", base)) {
        sds_printf("\nCreate block head error!");
        return 0;
    }
    for (const auto &member : Members(set)) {
        sds_name e = {member[0], member[1]};
        AddEntityToBlock(e);
        sds_entdel(e);
    }
    *name = "*U";
    std::string made;
    if (EndBlockDefinition(&made)) *name = made;
    return 1;
}

// ---- sets and visibility -----------------------------------------------

void CollectEntitiesAfter(const sds_name entity, sds_name set) {
    // Collects every entity after `entity` in the drawing's order, up to the last one. After an
    // explode, these are the pieces it produced.
    NewEmptySet(set);
    sds_name walk = {entity[0], entity[1]};
    sds_name next;
    while (sds_entnext(walk, next) == RTNORM) {
        AddToSet(set, next);
        walk[0] = next[0];
        walk[1] = next[1];
    }
}

void SetVisibility(const sds_name set, int value) {
    for (const auto &member : Members(set)) {
        sds_name e = {member[0], member[1]};
        sds_resbuf *list = sds_entget(e);
        if (!list) continue;
        // Group 60 is 1 for invisible and 0 for visible. SetShort adds the group when it is
        // missing.
        SetShort(&list, 60, value);
        sds_entmod(list);
        sds_relrb(list);
    }
}

// ---- placement ---------------------------------------------------------

void CompensateBasePoint(const sds_name newInsert, const sds_name container) {
    HeldList outer(sds_entget(container));
    if (!outer) return;
    sds_name header;
    HeldList block = BlockHeader(GroupText(outer.get(), 2), header);
    if (!block) return;
    const sds_resbuf *base = FindGroupCode(block.get(), 10);
    if (!base) return;
    const double *b = base->resval.rpoint;
    // A base point at the origin within 1e-10 on every axis needs no shift.
    if (std::fabs(b[0]) <= 1e-10 && std::fabs(b[1]) <= 1e-10 && std::fabs(b[2]) <= 1e-10) return;
    // The container shows a point p of its block at ins + M (p - base); the
    // stand-in, based at the origin, at ins + M p. Its insertion point moves
    // by -M base, in the insert's own plane (M: scale, then rotation).
    auto real = [&](int code, double fallback) {
        const sds_resbuf *n = FindGroupCode(outer.get(), code);
        return n ? n->resval.rreal : fallback;
    };
    double sx = real(41, 1), sy = real(42, 1), sz = real(43, 1), angle = real(50, 0);
    // Example: base (1,0,0), scales 2,1,1 and rotation 90°. Then x=2, y=0, and the shift is
    // (0,2,0), so the new insert's point moves down by 2 in Y.
    double x = b[0] * sx, y = b[1] * sy, z = b[2] * sz;
    double c = std::cos(angle), s = std::sin(angle);
    double shift[3] = {c * x - s * y, s * x + c * y, z};
    sds_resbuf *list = sds_entget(newInsert);
    if (!list) return;
    if (sds_resbuf *at = FindGroupCode(list, 10)) {
        for (int i = 0; i < 3; ++i) at->resval.rpoint[i] -= shift[i];
        sds_entmod(list);
    }
    sds_relrb(list);
}

// Walks the container's block definition from its header, remembering the latest POLYLINE. When
// the walk reaches `vertex`, that polyline is reported as the owner, if one was seen. If the
// vertex is never reached, false is returned.
bool FindVertexOwner(const sds_name container, const sds_name vertex, sds_name owner) {
    HeldList outer(sds_entget(container));
    if (!outer) return false;
    sds_name header;
    HeldList block = BlockHeader(GroupText(outer.get(), 2), header);
    if (!block) return false;
    bool found = false;
    sds_name walk = {header[0], header[1]};
    sds_name next;
    while (sds_entnext(walk, next) == RTNORM) {
        if (SameName(next, vertex)) return found;
        HeldList list(sds_entget(next));
        if (list && GroupText(list.get(), 0) == "POLYLINE") {
            owner[0] = next[0];
            owner[1] = next[1];
            found = true;
        }
        walk[0] = next[0];
        walk[1] = next[1];
    }
    return false;
}

// ---- the engine --------------------------------------------------------

namespace {

// Makes the cleaned copy of `source` (read as `list`) and the attributes or
// vertices that follow it. False when nothing was made.
bool MakeCopy(const sds_name source, sds_resbuf **list) {
    if (sds_entmake(*list) != RTNORM) return false;
    // Without group 66 set to 1, the copy has no followers. Otherwise its attributes or vertices
    // are copied in order up to the end marker.
    if (blocks::GroupShort(*list, 66, 0) != 1) return true;
    sds_name walk = {source[0], source[1]};
    sds_name next;
    while (sds_entnext(walk, next) == RTNORM) {
        sds_resbuf *sub = sds_entget(next);
        if (!sub) break;
        std::string type = GroupText(sub, 0);
        // Attributes get the full cleaning. Other followers, such as vertices, only lose their
        // name and handle.
        if (IsAttributeType(sub)) CleanEntityList(&sub);
        else {
            RemoveFirst(&sub, -1);
            RemoveFirst(&sub, 5);
        }
        sds_entmake(sub);
        sds_relrb(sub);
        // Any type containing "END", such as SEQEND, ends the walk after being made.
        if (sds_wcmatch(type.c_str(), "*END*") == RTNORM) break;
        walk[0] = next[0];
        walk[1] = next[1];
    }
    return true;
}

// Redefines a block with everything in it visible, and lets the host show
// its inserts again.
void RedefineVisible(const std::string &block, const sds_name working) {
    sds_name header;
    HeldList head = BlockHeader(block, header);
    if (!head) return;
    // Re-making the header starts a new definition with the same name. Each member is re-made with
    // group 60 cleared, if present, and the ENDBLK closes it.
    if (sds_entmake(head.get()) != RTNORM) return;
    sds_name walk = {header[0], header[1]};
    sds_name next;
    while (sds_entnext(walk, next) == RTNORM) {
        sds_resbuf *list = sds_entget(next);
        if (!list) break;
        if (sds_resbuf *v = FindGroupCode(list, 60)) v->resval.rint = 0;
        sds_entmake(list);
        sds_relrb(list);
        walk[0] = next[0];
        walk[1] = next[1];
    }
    sds_resbuf *end = sds_buildlist(RTDXF0, "ENDBLK", 0);
    if (end) {
        sds_entmake(end);
        sds_relrb(end);
    }
    // A zero-length move of the set's objects makes the host update them against the redefined
    // block.
    sds_command(RTSTR, "move", RTPICKS, working, RTSTR, "", RTSTR, "0,0", RTSTR, "0,0", RTNONE);
}

}  // namespace

void CopyNestedObject(const sds_name object, const sds_resbuf *containers, sds_name result) {
    NewEmptySet(result);
    sds_name source = {object[0], object[1]};
    sds_resbuf *list = sds_entget(source);
    if (!list) return;

    std::vector<std::array<long, 2>> chain;
    // Only entity names from the containers list are used. The first one is the insert that
    // directly holds the object.
    for (const sds_resbuf *c = containers; c; c = c->rbnext)
        if (c->restype == RTENAME) chain.push_back({c->resval.rlname[0], c->resval.rlname[1]});
    const bool nested = !chain.empty();
    sds_name inner = {0, 0};
    if (nested) {
        inner[0] = chain.front()[0];
        inner[1] = chain.front()[1];
        HeldList container(sds_entget(inner));
        sds_point zaxis = {0, 0, 1};
        if (const sds_resbuf *n = container ? FindGroupCode(container.get(), 210) : nullptr)
            for (int i = 0; i < 3; ++i) zaxis[i] = n->resval.rpoint[i];
        // The UCS is set to the innermost insert's extrusion direction while copies are made.
        // restoreUcs returns to the previous UCS on every later exit.
        sds_command(RTSTR, "ucs", RTSTR, "za", RTSTR, "0.0,0.0,0.0", RT3DPOINT, zaxis, RTNONE);
    }
    auto restoreUcs = [&]() {
        if (nested) sds_command(RTSTR, "ucs", RTSTR, "P", RTNONE);
    };

    // A picked vertex is copied through its owning polyline. If no owner is found, the vertex
    // itself is used.
    if (nested && GroupText(list, 0) == "VERTEX") {
        sds_name owner;
        if (FindVertexOwner(inner, source, owner)) {
            sds_relrb(list);
            source[0] = owner[0];
            source[1] = owner[1];
            list = sds_entget(source);
            if (!list) {
                restoreUcs();
                return;
            }
        }
    }
    // A nested copy starts out invisible, so it is not shown at the wrong place before it has been
    // moved out through the inserts.
    if (nested) SetShort(&list, 60, 1);
    CleanEntityList(&list);
    // Images are never copied. They, and copies that could not be made, leave `result` empty.
    if (GroupText(list, 0) == "IMAGE" || !MakeCopy(source, &list)) {
        sds_relrb(list);
        restoreUcs();
        return;
    }
    sds_relrb(list);

    sds_name working;
    NewEmptySet(working);
    sds_name temporary;
    // The copy just made is the last entity in the drawing. It starts the working set.
    if (sds_entlast(temporary) == RTNORM) AddToSet(working, temporary);

    // An attribute of an insert that is not nested is already where it is
    // seen: the copy made above is the result.
    if (nested) {
        const sds_point origin = {0, 0, 0};
        std::string current;
        // Wraps the copy in an anonymous block based at the origin, which deletes the copy itself.
        // CompensateBasePoint makes up for the container's own base point.
        MakeAnonymousBlock(working, origin, &current);
        std::string purgePattern, surviving;
        for (size_t level = 0; level < chain.size(); ++level) {
            bool outermost = level + 1 == chain.size();
            sds_name container = {chain[level][0], chain[level][1]};
            sds_resbuf *insert = sds_entget(container);
            if (!insert) break;
            // The container insert is re-made with the anonymous block's name, cleaned, and with
            // group 66 at 0, so none of its attributes are repeated.
            if (sds_resbuf *n = FindGroupCode(insert, 2)) SetText(n, current);
            CleanEntityList(&insert);
            if (sds_resbuf *n = FindGroupCode(insert, 66)) n->resval.rint = 0;
            int made = sds_entmake(insert);
            sds_relrb(insert);
            if (made != RTNORM) break;
            sds_name newInsert;
            sds_entlast(newInsert);
            CompensateBasePoint(newInsert, container);
            sds_command(RTSTR, "explode", RTENAME, newInsert, RTSTR, "", RTNONE);
            sds_ssfree(working);
            HeldList still(sds_entget(newInsert));
            // If the explode succeeded, the re-made insert is gone. Its pieces become the working
            // set, and the block is queued for purging. Below the outermost level, the pieces are
            // set invisible and wrapped again for the next container.
            if (!still) {
                CollectEntitiesAfter(newInsert, working);
                purgePattern += ",`" + current;
                if (!outermost) {
                    SetVisibility(working, 1);
                    MakeAnonymousBlock(working, origin, &current);
                }
            } else {
                // If the explode failed, the insert itself is carried outward instead. The first
                // block that stays this way is remembered in `surviving`.
                NewEmptySet(working);
                AddToSet(working, newInsert);
                if (surviving.empty()) surviving = current;
                if (!outermost) MakeAnonymousBlock(working, origin, &current);
            }
            if (outermost) {
                // At the outermost level, exploded pieces are made visible. If a block survived,
                // it is redefined with every member visible.
                if (surviving.empty()) SetVisibility(working, 0);
                else RedefineVisible(surviving, working);
            }
        }
        restoreUcs();
        if (!purgePattern.empty())
            sds_command(RTSTR, "purge", RTSTR, "b", RTSTR, purgePattern.c_str() + 1, RTSTR, "A", RTNONE);
    }
    sds_ssfree(result);
    // The caller receives a copy of the working set. The working set is freed afterwards.
    CopySelectionSet(result, working);
    sds_ssfree(working);
}
