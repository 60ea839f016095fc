// burst.cpp - explode inserts and keep what they showed.
//
// The host's EXPLODE does the explosion. Around it this command keeps the
// visible attribute values as TEXT objects at the attributes' own placement,
// erases the attribute definitions the explosion brings back (a visible
// constant one becomes text, since an insert carries no attribute for it),
// and gives the new objects that the block left to its insert (layer "0",
// BYBLOCK colour, BYBLOCK linetype) the insert's layer, colour and linetype
// through the host's property command.
#include "blocks/block_commands.h"

#include <cstring>
#include <string>
#include <vector>

#include "blocks/block_support.h"
#include "frame/mbcs.h"
#include "frame/utilities.h"

using blocks::EntityType;
using blocks::GroupShort;
using blocks::GroupText;
using blocks::HeldList;

namespace {

// Attribute flags (group 70).
const int kInvisible = 1;
const int kConstant = 2;

enum class Value { Text, Real, Point, Short };

// The groups a TEXT takes from an attribute, in the order it lists them.
struct TextGroup {
    int text;       // group of the TEXT
    int attribute;  // group of the attribute it comes from
    Value value;
};

const TextGroup kTextGroups[] = {
    {8, 8, Value::Text},      // layer
    {6, 6, Value::Text},      // linetype
    {39, 39, Value::Real},    // thickness
    {62, 62, Value::Short},   // colour
    {67, 67, Value::Short},   // paper space
    {210, 210, Value::Point}, // extrusion direction
    {10, 10, Value::Point},   // first alignment point
    {40, 40, Value::Real},    // height
    {1, 1, Value::Text},      // value (a definition's default value)
    {50, 50, Value::Real},    // rotation
    {41, 41, Value::Real},    // width factor
    {51, 51, Value::Real},    // oblique angle
    {7, 7, Value::Text},      // text style
    {71, 71, Value::Short},   // generation flags
    {72, 72, Value::Short},   // horizontal justification
    {73, 74, Value::Short},   // vertical justification: group 74 of an attribute
    {11, 11, Value::Point},   // second alignment point
};

// A copy of an attribute's group under the TEXT's group code; null when the
// host cannot give the memory.
sds_resbuf *CopyGroup(const sds_resbuf *from, const TextGroup &group) {
    sds_resbuf *node = sds_newrb(group.text);
    if (!node) return nullptr;
    switch (group.value) {
    case Value::Text: {
        const char *text = from->resval.rstring ? from->resval.rstring : "";
        std::size_t size = std::strlen(text) + 1;
        node->resval.rstring = static_cast<char *>(sds_malloc(size));
        if (!node->resval.rstring) {
            sds_relrb(node);
            return nullptr;
        }
        std::memcpy(node->resval.rstring, text, size);
        break;
    }
    case Value::Real: node->resval.rreal = from->resval.rreal; break;
    case Value::Point:
        for (int i = 0; i < 3; ++i) node->resval.rpoint[i] = from->resval.rpoint[i];
        break;
    case Value::Short: node->resval.rint = from->resval.rint; break;
    }
    return node;
}

// Makes a TEXT that shows what the attribute (or attribute definition)
// shows, at the same place, with the same justification and properties.
// Groups the attribute's list leaves out are left out of the text too.
void MakeText(const sds_resbuf *attribute) {
    HeldList text(sds_buildlist(RTDXF0, "TEXT", 0));
    if (!text) return;
    sds_resbuf *tail = text.get();
    for (const TextGroup &group : kTextGroups) {
        const sds_resbuf *from = FindGroupCode(attribute, group.attribute);
        if (!from) continue;
        sds_resbuf *node = CopyGroup(from, group);
        if (!node) return;
        tail->rbnext = node;
        tail = node;
    }
    sds_entmake(text.get());
}

// The last entity of the drawing: the last main entity, then past its
// attributes, vertices and end marker, so that whatever is made later lies
// beyond it. {0, 0} when the drawing is empty.
void LastEntity(sds_name last) {
    last[0] = last[1] = 0;
    if (sds_entlast(last) != RTNORM) {
        last[0] = last[1] = 0;
        return;
    }
    sds_name next;
    while (sds_entnext(last, next) == RTNORM) blocks::CopyName(last, next);
}

// The colour as the host's property command takes it.
std::string ColourText(int colour) {
    if (colour == 0) return "BYBLOCK";
    if (colour == 256) return "BYLAYER";
    return std::to_string(colour);
}

// What an insert hands on to the objects that take their properties from it.
struct InsertProperties {
    std::string layer;
    std::string colour;
    std::string linetype;
};

// The visible attributes of an insert, as lists, in their order.
std::vector<HeldList> VisibleAttributes(const sds_name insert) {
    std::vector<HeldList> attributes;
    sds_name entity;
    blocks::CopyName(entity, insert);
    sds_name next;
    while (sds_entnext(entity, next) == RTNORM) {
        blocks::CopyName(entity, next);
        HeldList list(sds_entget(entity));
        if (!list) break;
        // The attributes end at the insert's end marker.
        if (!MbcsEqualNoCase(EntityType(list.get()), "ATTRIB")) break;
        if (GroupShort(list.get(), 70, 0) & kInvisible) continue;
        attributes.push_back(std::move(list));
    }
    return attributes;
}

// An attribute definition left by the explosion shows as text only when it
// is constant (its value lives in the definition, not in the insert) and
// not invisible.
bool DefinitionShowsAsText(const sds_resbuf *definition) {
    int flags = GroupShort(definition, 70, 0);
    return (flags & kConstant) && !(flags & kInvisible);
}

// Objects that stand for themselves in the drawing; attributes, vertices
// and end markers follow their parent.
bool IsMainEntity(const std::string &type) {
    return !MbcsEqualNoCase(type, "ATTRIB") && !MbcsEqualNoCase(type, "VERTEX") && !MbcsEqualNoCase(type, "SEQEND");
}

// The new objects that take the insert's layer, colour and linetype.
struct PropertySets {
    HeldSet onLayerZero;
    HeldSet byBlockColour;
    HeldSet byBlockLinetype;
};

// Sorts one new object into the property sets.
void SortNewObject(const sds_name entity, const sds_resbuf *list, PropertySets *sets) {
    if (MbcsEqualNoCase(GroupText(list, 8), "0")) sets->onLayerZero.Add(entity);
    if (GroupShort(list, 62, 256) == 0) sets->byBlockColour.Add(entity);
    if (MbcsEqualNoCase(GroupText(list, 6, "BYLAYER"), "BYBLOCK")) sets->byBlockLinetype.Add(entity);
}

// Erases an attribute definition left by the explosion. The host erases
// nothing on a locked layer, so such a layer is unlocked for the moment of
// the erasure and locked again.
void EraseDefinition(const sds_name definition) {
    if (sds_entdel(definition) == RTNORM) return;
    std::string layer;
    {
        HeldList list(sds_entget(definition));
        if (!list) return;
        layer = GroupText(list.get(), 8, "0");
    }
    if (!IsLayerLocked(layer.c_str())) return;
    sds_command(RTSTR, "-LAYER", RTSTR, "UNLOCK", RTSTR, layer.c_str(), RTSTR, "", RTNONE);
    sds_entdel(definition);
    sds_command(RTSTR, "-LAYER", RTSTR, "LOCK", RTSTR, layer.c_str(), RTSTR, "", RTNONE);
}

// Walks everything after `last`: attribute definitions are erased (a
// visible constant one becomes text first), other main objects go into the
// property sets. The texts made here lie beyond and are visited as well.
void TakeNewObjects(const sds_name last, PropertySets *sets) {
    sds_name entity;
    blocks::CopyName(entity, last);
    sds_name next;
    bool erasePending = false;
    sds_name toErase = {0, 0};
    while (sds_entnext(entity[0] || entity[1] ? entity : nullptr, next) == RTNORM) {
        // A definition is erased once the walk has stepped past it.
        if (erasePending) {
            EraseDefinition(toErase);
            erasePending = false;
        }
        blocks::CopyName(entity, next);
        HeldList list(sds_entget(entity));
        if (!list) continue;
        std::string type = EntityType(list.get());
        if (MbcsEqualNoCase(type, "ATTDEF")) {
            if (DefinitionShowsAsText(list.get())) MakeText(list.get());
            blocks::CopyName(toErase, entity);
            erasePending = true;
        } else if (IsMainEntity(type)) {
            SortNewObject(entity, list.get(), sets);
        }
    }
    if (erasePending) EraseDefinition(toErase);
}

// "chprop", the set, Enter, the property, its value, Enter. The host leaves
// out objects on locked layers; when that leaves nothing, it drops the rest
// of the items and the objects stay as they are.
void ChangeProperty(const HeldSet &set, const char *property, const std::string &value) {
    if (set.Length() == 0) return;
    sds_command(RTSTR, "chprop", RTPICKS, set.Name(), RTSTR, "", RTSTR, property, RTSTR, value.c_str(), RTSTR, "",
                RTNONE);
}

void BurstInsert(const sds_name insert) {
    HeldList list(sds_entget(insert));
    if (!list) return;
    InsertProperties properties;
    properties.layer = GroupText(list.get(), 8, "0");
    properties.colour = ColourText(GroupShort(list.get(), 62, 256));
    properties.linetype = GroupText(list.get(), 6, "BYLAYER");
    sds_name last;
    LastEntity(last);
    std::vector<HeldList> attributes;
    if (GroupShort(list.get(), 66, 0) == 1) attributes = VisibleAttributes(insert);
    list.Reset();

    sds_command(RTSTR, "explode", RTENAME, insert, RTNONE);
    // An insert the host would not explode is still there with its
    // attributes; texts beside them would only show every value twice.
    HeldList still(sds_entget(insert));
    if (still) return;

    for (const HeldList &attribute : attributes) MakeText(attribute.get());
    attributes.clear();

    PropertySets sets;
    if (!sets.onLayerZero.MakeEmpty() || !sets.byBlockColour.MakeEmpty() || !sets.byBlockLinetype.MakeEmpty())
        return;
    TakeNewObjects(last, &sets);
    ChangeProperty(sets.onLayerZero, "la", properties.layer);
    ChangeProperty(sets.byBlockColour, "c", properties.colour);
    ChangeProperty(sets.byBlockLinetype, "lt", properties.linetype);
}

}  // namespace

void BurstCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("highlight", 1);

    HeldList filter(sds_buildlist(RTDXF0, "INSERT", 0));
    HeldSet inserts;
    if (inserts.Get(nullptr, nullptr, nullptr, filter.get()) != RTNORM) return;
    long count = inserts.Length();
    for (long i = 0; i < count; ++i) {
        sds_name insert;
        if (sds_ssname(inserts.Name(), i, insert) == RTNORM) BurstInsert(insert);
    }
}
