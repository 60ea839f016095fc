// select_by_example.cpp - getsel: every object on the layer of one example
// object and of the type of another. Either example may be skipped (a missed
// pick or Enter), which widens the search to any layer or any type.
//
// The objects found are left as the host's previous selection (the last set
// sds_ssget made); the command frees its own handle of the set.
#include <string>

#include "frame/sds.h"
#include "frame/utilities.h"
#include "select/select_commands.h"

namespace {

const char kLayerExamplePrompt[] = "\n在原圖層中選擇一個對象 <*>: ";
const char kTypeExamplePrompt[] = "\n選擇一個你希望的對象類型 <*>: ";
const char kCollectTypeOnLayer[] = "\n收集所有 %s 對象于圖層 %s...";
const char kCollectOnLayer[] = "\n收集所有對象于圖層 %s...";
const char kCollectType[] = "\n收集圖形中所有 %s 對象...";
const char kCollectAll[] = "\n收集圖形中所有對象...";
const char kSelectedCount[] = "\n%d 個對象已經被放在激活的選擇集內。";
const char kNothingSelected[] = "\n未選中任何對象。";

// The value of string group `code` of an entity, or "" when it has none.
std::string EntityString(const sds_name entity, int code) {
    std::string value;
    sds_resbuf *list = sds_entget(entity);
    if (!list) return value;
    if (LocateGroupCode(list, code) == 0 && LastGroupNode->resval.rstring) value = LastGroupNode->resval.rstring;
    sds_relrb(list);
    return value;
}

// Asks for an example object and reads one of its groups. RTCAN on cancel;
// otherwise RTNORM with `value` empty when nothing was picked.
int PickExample(const char *prompt, int code, std::string *value) {
    sds_name entity;
    sds_point pick;
    int status = sds_entsel(prompt, entity, pick);
    if (status == RTCAN) return RTCAN;
    value->clear();
    if (status == RTNORM) *value = EntityString(entity, code);
    return RTNORM;
}

// Selection filters match their strings as wildcard patterns. A layer name
// may hold characters that are wildcards there ("#", "@", ".", "~", "-" and
// the brackets), so each such character is quoted with a back quote; both
// bytes of a double-byte character stay as they are.
std::string LiteralPattern(const std::string &text) {
    static const char kSpecial[] = "#@.*?~[]-,`";
    std::string pattern;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x81 && byte <= 0xFE && i + 1 < text.size()) {
            pattern += text[i];
            pattern += text[++i];
            continue;
        }
        for (const char *s = kSpecial; *s; ++s) {
            if (*s == text[i]) {
                pattern += '`';
                break;
            }
        }
        pattern += text[i];
    }
    return pattern;
}

}  // namespace

void GetselCommand() {
    SavedVariables saved;
    saved.Set("cmdecho", 0);
    saved.Set("Expert", 0);

    std::string layer, type;
    if (PickExample(kLayerExamplePrompt, 8, &layer) == RTCAN) return;
    if (PickExample(kTypeExamplePrompt, 0, &type) == RTCAN) return;

    std::string layerPattern = LiteralPattern(layer);
    sds_resbuf *filter = nullptr;
    if (!layer.empty() && !type.empty()) {
        // group 0 goes in as RTDXF0: a 0 would end the argument list
        filter = sds_buildlist(-4, "<and", RTDXF0, type.c_str(), 8, layerPattern.c_str(), -4, "and>", 0);
        sds_printf(kCollectTypeOnLayer, type.c_str(), layer.c_str());
    } else if (!layer.empty()) {
        filter = sds_buildlist(8, layerPattern.c_str(), 0);
        sds_printf(kCollectOnLayer, layer.c_str());
    } else if (!type.empty()) {
        filter = sds_buildlist(RTDXF0, type.c_str(), 0);
        sds_printf(kCollectType, type.c_str());
    } else {
        sds_prompt(kCollectAll);
    }

    bool wanted = !layer.empty() || !type.empty();
    sds_name found;
    int status = wanted && !filter ? RTERROR : sds_ssget("X", nullptr, nullptr, filter, found);
    if (filter) sds_relrb(filter);
    long count = 0;
    if (status == RTNORM) {
        sds_sslength(found, &count);
        sds_ssfree(found);
    }
    if (count > 0) sds_printf(kSelectedCount, static_cast<int>(count));
    else sds_prompt(kNothingSelected);
}
