// gatte.cpp - global attribute edit.
//
// The block comes from a picked insert (a pick right on one of its
// attributes names the attribute too) or a typed block name; the attribute
// from a pick or a typed tag, offered from the tags of the block's attribute
// definitions. The new text then goes into every attribute of that tag in
// the block's inserts: all of them in the drawing, or those the user selects.
#include "blocks/block_commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/block_support.h"
#include "frame/mbcs.h"
#include "frame/utilities.h"

using blocks::EntityType;
using blocks::GroupText;
using blocks::HeldList;

namespace {

const char kBlockPrompt[] = "\n選擇塊或屬性 [塊名稱(B)]: ";
const char kBlockNamePrompt[] = "\n輸入塊名稱: ";
const char kInvalidBlockName[] = "\n無效塊名稱。";
const char kNotAnInsert[] = "\n選擇非插入的項。";
const char kKnownTags[] = "\n已知的塊標記名: %s";
const char kTagPrompt[] = "\n選擇屬性或鍵入屬性名: ";
const char kInvalidTag[] = "\n無效屬性名。";
const char kNoAttributes[] = "\n選中的塊沒有屬性！";
const char kBlockAndTag[] = "\n塊: %s   屬性標記: %s";
const char kNewTextPrompt[] = "\n輸入新文字: ";
const char kCountPrompt[] = "\n插入圖中的數目 = %d，對全部都進行處理嗎？[是(Y)/否(N)] <是>: ";
const char kChangedCount[] = "\n%d 個屬性被改變。";

// A frozen layer that is also marked as in use, and nothing else.
const int kSkippedLayerFlags = 65;

// What the user named: the block, and the tag when a pick gave it.
struct Choice {
    std::string block;
    std::string tag;
};

// The block prompt. False when the user cancels; an empty block name when
// the user ends the prompt without choosing.
bool ChooseBlock(Choice *choice) {
    for (;;) {
        sds_initget(0, "Block");
        sds_name entity;
        sds_point pick;
        int status = sds_entsel(kBlockPrompt, entity, pick);
        if (status == RTNONE || status == RTERROR) {
            choice->block.clear();
            return true;
        }
        if (status == RTCAN) return false;
        if (status == RTKWORD) {
            char word[SDS_MAX_STRING] = {};
            sds_getinput(word);
            if (!MbcsEqualNoCase(word, "Block")) continue;
            char name[SDS_MAX_STRING] = {};
            if (sds_getstring(0, kBlockNamePrompt, name) == RTCAN) return false;
            HeldList record(sds_tblsearch("BLOCK", name, 0));
            if (!record) {
                sds_prompt(kInvalidBlockName);
                continue;
            }
            // The table's spelling of the name, whatever case was typed.
            choice->block = GroupText(record.get(), 2, name);
            choice->tag.clear();
            return true;
        }
        if (status != RTNORM) continue;

        HeldList picked(sds_entget(entity));
        if (!picked || !MbcsEqualNoCase(EntityType(picked.get()), "INSERT")) {
            sds_prompt(kNotAnInsert);
            continue;
        }
        choice->block = GroupText(picked.get(), 2);
        // The innermost object under the same point: an attribute of the
        // insert names the tag as well.
        choice->tag.clear();
        sds_name inner;
        sds_matrix xform;
        sds_resbuf *containers = nullptr;
        if (sds_nentselp(nullptr, inner, pick, 1, xform, &containers) == RTNORM) {
            HeldList innerList(sds_entget(inner));
            if (innerList && MbcsEqualNoCase(EntityType(innerList.get()), "ATTRIB"))
                choice->tag = GroupText(innerList.get(), 2);
        }
        if (containers) sds_relrb(containers);
        return true;
    }
}

// The tags of the block's attribute definitions, in definition order.
std::vector<std::string> DefinitionTags(const std::string &block) {
    std::vector<std::string> tags;
    HeldList record(sds_tblsearch("BLOCK", block.c_str(), 0));
    if (!record || LocateGroupCode(record.get(), -2) != 0) return tags;
    sds_name entity;
    blocks::CopyName(entity, LastGroupNode->resval.rlname);
    if (entity[0] == 0 && entity[1] == 0) return tags;  // an empty definition
    for (;;) {
        HeldList member(sds_entget(entity));
        if (member && MbcsEqualNoCase(EntityType(member.get()), "ATTDEF")) tags.push_back(GroupText(member.get(), 2));
        sds_name next;
        if (sds_entnext(entity, next) != RTNORM) break;
        blocks::CopyName(entity, next);
    }
    return tags;
}

std::string JoinTags(const std::vector<std::string> &tags) {
    std::string line;
    for (const std::string &tag : tags) {
        if (!line.empty()) line += ' ';
        line += tag;
    }
    return line;
}

// The keyword list of the tag prompt. A word starting with "_" would begin
// the list's language-independent part, so when a tag starts with one the
// tags are given on both sides of the lone "_" that ends the local words,
// and every tag is a keyword as written.
std::string TagKeywords(const std::vector<std::string> &tags, const std::string &knownLine) {
    for (const std::string &tag : tags)
        if (!tag.empty() && tag[0] == '_') return knownLine + " _ " + knownLine;
    return knownLine;
}

// The tag prompt, asked until a tag is known. False when the user cancels.
bool ChooseTag(const std::vector<std::string> &known, const std::string &knownLine, std::string *tag) {
    const std::string keywords = TagKeywords(known, knownLine);
    bool tagKnown = false;
    while (!tagKnown) {
        sds_initget(0, keywords.c_str());
        sds_printf(kKnownTags, knownLine.c_str());
        sds_name entity;
        sds_point pick;
        int status = sds_nentsel(kTagPrompt, entity, pick, nullptr, nullptr);
        if (status == RTNORM) {
            HeldList picked(sds_entget(entity));
            if (picked && LocateGroupCode(picked.get(), 2) == 0 && LastGroupNode->resval.rstring) {
                *tag = LastGroupNode->resval.rstring;
                tagKnown = !tag->empty();
            }
        } else if (status == RTKWORD) {
            char word[SDS_MAX_STRING] = {};
            sds_getinput(word);
            bool matched = false;
            for (const std::string &candidate : known) {
                if (MbcsEqualNoCase(word, candidate.c_str())) {
                    matched = true;
                    break;
                }
            }
            if (matched) {
                *tag = word;
                tagKnown = !tag->empty();
            } else {
                sds_prompt(kInvalidTag);
            }
        } else if (status == RTCAN) {
            return false;
        } else if (status == RTERROR) {
            return true;
        }
    }
    return true;
}

// A block name as a selection-filter pattern that matches that name only:
// the wildcard characters stand for themselves.
std::string LiteralPattern(const std::string &name) {
    static const char kSpecial[] = "#@.*?~[]-,`";
    std::string pattern;
    for (const char *p = name.c_str(); *p;) {
        const char *next = MbcsNext(p);
        if (next - p == 1 && std::strchr(kSpecial, *p)) pattern += '`';
        pattern.append(p, static_cast<std::size_t>(next - p));
        p = next;
    }
    return pattern;
}

// Inserts of the block that carry attributes.
HeldList InsertFilter(const std::string &block) {
    std::string pattern = LiteralPattern(block);
    return HeldList(sds_buildlist(RTDXF0, "INSERT", 2, pattern.c_str(), 66, 1, 0));
}

// The inserts to change: all of the block's inserts with attributes, or, on
// "No", those the user selects. False when the command is to end.
bool ChooseInserts(const std::string &block, HeldSet *inserts) {
    HeldList filter = InsertFilter(block);
    inserts->Get("X", nullptr, nullptr, filter.get());
    char prompt[SDS_MAX_STRING + 128];
    std::snprintf(prompt, sizeof prompt, kCountPrompt, static_cast<int>(inserts->Length()));
    sds_initget(0, "Yes No");
    char answer[SDS_MAX_STRING] = {};
    int status = sds_getkword(prompt, answer);
    if (status == RTERROR || status == RTCAN) return false;
    if (status == RTNORM && MbcsEqualNoCase(answer, "No")) {
        HeldList again = InsertFilter(block);
        if (inserts->Get(nullptr, nullptr, nullptr, again.get()) != RTNORM || inserts->Length() == 0) return false;
    }
    return true;
}

// True when the insert lies on a layer whose flags are exactly 65.
bool OnSkippedLayer(const sds_resbuf *insert) {
    std::string layer = GroupText(insert, 8, "0");
    HeldList record(sds_tblsearch("layer", layer.c_str(), 0));
    if (!record || LocateGroupCode(record.get(), 70) != 0) return false;
    return LastGroupNode->resval.rint == kSkippedLayerFlags;
}

// Gives every attribute of the insert whose tag is `tag` the new text.
// Returns the number of attributes changed.
int ChangeInsert(const sds_name insert, const std::string &tag, const std::string &text) {
    int changed = 0;
    sds_name entity;
    blocks::CopyName(entity, insert);
    sds_name next;
    while (sds_entnext(entity, next) == RTNORM) {
        blocks::CopyName(entity, next);
        HeldList attribute(sds_entget(entity));
        if (!attribute) break;
        std::string type = EntityType(attribute.get());
        // An insert's attributes are followed by its end marker; anything
        // else means the walk has left this insert.
        if (!MbcsEqualNoCase(type, "ATTRIB")) break;
        if (!MbcsEqualNoCase(GroupText(attribute.get(), 2), tag)) continue;
        if (LocateGroupCode(attribute.get(), 1) != 0) continue;
        sds_resbuf *value = LastGroupNode;
        char *fresh = ResizeString(value->resval.rstring, text.size() + 1);
        if (!fresh) continue;
        std::memcpy(fresh, text.c_str(), text.size() + 1);
        value->resval.rstring = fresh;
        sds_entmod(attribute.get());
        ++changed;
    }
    return changed;
}

}  // namespace

void GatteCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);

    Choice choice;
    if (!ChooseBlock(&choice)) return;
    if (choice.block.empty()) return;

    std::vector<std::string> known = DefinitionTags(choice.block);
    std::string knownLine = JoinTags(known);
    if (choice.tag.empty() && !knownLine.empty()) {
        if (!ChooseTag(known, knownLine, &choice.tag)) return;
    }
    if (known.empty()) {
        sds_prompt(kNoAttributes);
        return;
    }
    if (choice.tag.empty()) return;

    sds_printf(kBlockAndTag, choice.block.c_str(), choice.tag.c_str());
    char text[SDS_MAX_STRING] = {};
    if (sds_getstring(1, kNewTextPrompt, text) != RTNORM) return;

    HeldSet inserts;
    if (!ChooseInserts(choice.block, &inserts)) return;

    int changed = 0;
    long count = inserts.Length();
    for (long i = 0; i < count; ++i) {
        sds_name insert;
        if (sds_ssname(inserts.Name(), i, insert) != RTNORM) continue;
        HeldList list(sds_entget(insert));
        if (!list || OnSkippedLayer(list.get())) continue;
        int before = changed;
        changed += ChangeInsert(insert, choice.tag, text);
        if (changed > before) sds_entupd(insert);
    }
    if (changed > 0) sds_printf(kChangedCount, changed);
}
