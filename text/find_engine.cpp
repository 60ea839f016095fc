/*
 * Implements the find command's search core. BuildCandidates turns the whole drawing or the
 * previous selection into a list of entity-name first words. FindNextMatch walks that list from an
 * index its caller keeps, reading each object's list and testing its searchable text.
 * ReplaceAllInText and WriteEntityText rewrite a text and store it back. FindOptions is the one
 * shared record read by candidate building and by replacement, while FindNextMatch takes its
 * comparison flags as arguments.
 */
#include "text/find_engine.h"

#include <cstring>

#include "frame/utilities.h"
#include "text/text_search.h"

FindOptionSet FindOptions;

namespace {

// A missing node or a null string reads as empty, so callers compare and concatenate without null
// checks.
const char *StringOf(const sds_resbuf *node) { return node && node->resval.rstring ? node->resval.rstring : ""; }

std::string EntityType(const sds_resbuf *entity) {
    const sds_resbuf *type = FindGroupCode(entity, 0);
    // The type is looked up under group 0 and, failing that, under RTDXF0; it is empty when
    // neither is present.
    if (!type) type = FindGroupCode(entity, RTDXF0);
    return StringOf(type);
}

// A copy of `text` in host memory, for a node of a host list.
char *HostString(const std::string &text) {
    // Allocated with sds_malloc, terminating zero included, so that sds_free can release it as
    // SetString does; null when allocation fails.
    char *copy = static_cast<char *>(sds_malloc(text.size() + 1));
    if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Gives a string node a new value when it differs; true when it changed.
bool SetString(sds_resbuf *node, const std::string &value) {
    // Comparing first avoids an allocation and keeps an identical value from counting as a change.
    if (value == StringOf(node)) return false;
    char *copy = HostString(value);
    // When the copy cannot be made, the old value stays and the node reports no change.
    if (!copy) return false;
    if (node->resval.rstring) sds_free(node->resval.rstring);
    node->resval.rstring = copy;
    return true;
}

// Returns a single detached node, or null (with the node released) when the string copy fails.
sds_resbuf *NewStringNode(int code, const std::string &value) {
    sds_resbuf *node = sds_newrb(code);
    if (!node) return nullptr;
    node->rbnext = nullptr;
    node->resval.rstring = HostString(value);
    if (!node->resval.rstring) {
        sds_relrb(node);
        return nullptr;
    }
    return node;
}

// Replaces every group-3 node behind `head` by nodes holding `parts`, placed
// where the first one stood (else before group 1, else before the extended
// data, else at the end), so the paragraph text ends up with exactly these
// parts. Returns false when memory ran out (the list is then unchanged).
bool ReplaceParts(sds_resbuf *head, const std::vector<std::string> &parts) {
    // The whole new chain is built before the list is touched, so running out of memory halfway
    // leaves the entity list as it was.
    sds_resbuf *chainHead = nullptr, *chainTail = nullptr;
    for (const std::string &part : parts) {
        sds_resbuf *node = NewStringNode(3, part);
        if (!node) {
            if (chainHead) sds_relrb(chainHead);
            return false;
        }
        if (chainTail) chainTail->rbnext = node;
        else chainHead = node;
        chainTail = node;
    }
    // unlink the old parts, remembering where the first stood
    sds_resbuf *insertAfter = nullptr;
    // `prev` advances only past nodes that are kept; after an unlink it stays put so the new
    // successor is examined. `insertAfter` is therefore never a released node.
    for (sds_resbuf *prev = head; prev->rbnext;) {
        sds_resbuf *node = prev->rbnext;
        if (node->restype != 3) {
            prev = node;
            continue;
        }
        if (!insertAfter) insertAfter = prev;
        prev->rbnext = node->rbnext;
        node->rbnext = nullptr;
        sds_relrb(node);
    }
    // With no group 3 present, the walk stops before the first group 1 or -3. Example: for head,
    // 0, 10, 1, -3 the parts go between 10 and 1.
    if (!insertAfter) {
        insertAfter = head;
        while (insertAfter->rbnext && insertAfter->rbnext->restype != 1 && insertAfter->rbnext->restype != -3)
            insertAfter = insertAfter->rbnext;
    }
    // An empty `parts` only removes the old group-3 nodes.
    if (chainHead) {
        chainTail->rbnext = insertAfter->rbnext;
        insertAfter->rbnext = chainHead;
    }
    return true;
}

// Gives group 1 its value (adding the group when the list has none) and
// writes the object back when anything changed.
int WriteGroupOne(sds_resbuf *entity, const sds_name name, const std::string &value, bool changed) {
    // `changed` carries in the result of the caller's group-3 updates. A missing group 1 is added
    // only for a non-empty value, so an empty remainder adds nothing.
    sds_resbuf *one = FindGroupCode(entity, 1);
    if (one) {
        changed |= SetString(one, value);
    } else if (!value.empty()) {
        sds_resbuf *node = NewStringNode(1, value);
        if (node) {
            // before the extended data, if any
            sds_resbuf *prev = entity;
            while (prev->rbnext && prev->rbnext->restype != -3) prev = prev->rbnext;
            node->rbnext = prev->rbnext;
            prev->rbnext = node;
            changed = true;
        }
    }
    // A return of 1 means the list was handed to sds_entmod and the name to sds_entupd.
    if (!changed) return 0;
    sds_entmod(entity);
    sds_entupd(name);
    return 1;
}

}  // namespace

bool CandidateName(long candidate, sds_name name) {
    sds_name last = {0, 0};
    // Only the second word of the last entity's name is used; the host is asked again for every
    // candidate.
    if (sds_entlast(last) != RTNORM) return false;
    name[0] = candidate;
    name[1] = last[1];
    return true;
}

int BuildCandidates(bool wholeDrawing, CandidateList &candidates) {
    candidates.clear();
    // The filter is an "<or" ... "or>" bracket with one group-0 node per included kind; a type
    // whose node cannot be allocated is left out.
    sds_resbuf *filter = sds_buildlist(-4, "<or", RTNONE);
    if (!filter) return RTERROR;
    sds_resbuf *tail = filter;
    auto addType = [&tail](const char *type) {
        sds_resbuf *node = NewStringNode(0, type);
        if (node) tail = tail->rbnext = node;
    };
    if (FindOptions.attributes) addType("ATTRIB");
    if (FindOptions.dimensions) addType("DIMENSION");
    if (FindOptions.texts) {
        addType("TEXT");
        addType("MTEXT");
    }
    if (sds_resbuf *close = NewStringNode(-4, "or>")) tail->rbnext = close;

    sds_name set = {0, 0};
    // "X" selects from the whole drawing and "P" takes the previous selection; the filter is
    // released either way.
    int status = sds_ssget(wholeDrawing ? "X" : "P", nullptr, nullptr, filter, set);
    sds_relrb(filter);
    if (status != RTNORM) return status;
    long length = 0;
    sds_sslength(set, &length);
    for (long i = 0; i < length; ++i) {
        sds_name member = {0, 0};
        if (sds_ssname(set, i, member) != RTNORM) continue;
        // An insert itself never enters the list; only the attributes that follow it do, so an
        // insert without attributes contributes nothing.
        if (sds_EntType(member) != SDS_ET_INSERT) {
            candidates.push_back(member[0]);
            continue;
        }
        sds_name next = {member[0], member[1]};
        while (sds_entnext(next, next) == RTNORM && sds_EntType(next) == SDS_ET_ATTRIB) candidates.push_back(next[0]);
    }
    sds_ssfree(set);
    return status;
}

std::string SearchableText(const sds_resbuf *entity) {
    if (EntityType(entity) == "MTEXT") {
        std::string text;
        for (const sds_resbuf *node = entity; node; node = node->rbnext)
            if (node->restype == 3) text += StringOf(node);
        return text + StringOf(FindGroupCode(entity, 1));
    }
    return StringOf(FindGroupCode(entity, 1));
}

int GetMTextContents(const sds_name entity, std::string *text) {
    sds_resbuf *list = sds_entget(entity);
    if (!list) return 0;
    int found = EntityType(list) == "MTEXT";
    if (found) *text = SearchableText(list);
    sds_relrb(list);
    return found;
}

// A negative or too-large `*index` skips the loop and ends at `count`. Example: a match at
// candidate 2 leaves `*index` at 3, so the next call resumes after it.
int FindNextMatch(int *index, const std::string &find, bool wholeWord, bool matchCase,
                  const CandidateList &candidates, sds_name match) {
    const int count = int(candidates.size());
    for (; *index >= 0 && *index < count; ++*index) {
        sds_name name = {0, 0};
        // Without a second word no later candidate can be named either, so the search ends.
        if (!CandidateName(candidates[std::size_t(*index)], name)) break;
        sds_resbuf *entity = sds_entget(name);
        if (!entity) continue;  // erased since the list was built
        bool found = false;
        // An insert's attributes are tested in order and the first match wins; `match` then names
        // the attribute, not the insert.
        if (EntityType(entity) == "INSERT") {
            sds_name next = {name[0], name[1]};
            bool any = false;
            while (!found && sds_entnext(next, next) == RTNORM && sds_EntType(next) == SDS_ET_ATTRIB) {
                any = true;
                sds_resbuf *attribute = sds_entget(next);
                if (attribute && TextMatches(SearchableText(attribute), find, wholeWord, matchCase)) {
                    found = true;
                    match[0] = next[0];
                    match[1] = next[1];
                }
                if (attribute) sds_relrb(attribute);
            }
            // An insert with no attributes matches only when an empty text matches `find`.
            if (!any && TextMatches("", find, wholeWord, matchCase)) {
                found = true;
                match[0] = name[0];
                match[1] = name[1];
            }
        } else if (TextMatches(SearchableText(entity), find, wholeWord, matchCase)) {
            found = true;
            match[0] = name[0];
            match[1] = name[1];
        }
        sds_relrb(entity);
        if (found) {
            ++*index;
            return 1;
        }
    }
    *index = count;
    return 0;
}

// Without whole-word matching, occurrences are replaced left to right without overlap, and the
// search resumes after each replaced occurrence, so inserted text is never searched again.
// Example: "aaa" with find "aa" and replace "b" gives "ba" and adds 1.
std::string ReplaceAllInText(const std::string &text, const std::string &find, const std::string &replace,
                             int *count) {
    const bool matchCase = FindOptions.matchCase;
    if (FindOptions.wholeWord) {
        if (!TextMatches(text, find, true, matchCase)) return text;
        ++*count;
        return replace;
    }
    if (find.empty()) return text;  // an empty string would be found without end
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = FindInText(text, find, from, matchCase)) != std::string::npos;) {
        out.append(text, from, at - from);
        out += replace;
        from = at + find.size();
        ++*count;
    }
    out.append(text, from, std::string::npos);
    return out;
}

int WriteEntityText(sds_resbuf *entity, const sds_name name, const std::string &text) {
    if (!entity) return 0;
    bool changed = false;
    if (EntityType(entity) == "MTEXT") {
        std::vector<std::string> parts;
        // Full parts are split off only when the text exceeds 250 bytes. Example: 600 bytes gives
        // two 250-byte parts and a 100-byte group 1; exactly 250 bytes stays whole in group 1; 500
        // bytes gives two parts and an empty group 1.
        std::size_t full = text.size() > kMTextPartBytes ? text.size() / kMTextPartBytes : 0;
        for (std::size_t k = 0; k < full; ++k) parts.push_back(text.substr(k * kMTextPartBytes, kMTextPartBytes));
        std::string remainder = text.substr(full * kMTextPartBytes);

        std::vector<sds_resbuf *> nodes;
        // Collection starts after the list head, matching the nodes ReplaceParts removes.
        for (sds_resbuf *node = entity->rbnext; node; node = node->rbnext)
            if (node->restype == 3) nodes.push_back(node);
        // With an equal part count, nodes are updated in place and only those that differ count as
        // a change.
        if (nodes.size() == parts.size()) {
            for (std::size_t k = 0; k < parts.size(); ++k) changed |= SetString(nodes[k], parts[k]);
        } else {
            // the text grew or shrank across a multiple of 250 bytes
            if (!ReplaceParts(entity, parts)) return 0;
            changed = true;
        }
        return WriteGroupOne(entity, name, remainder, changed);
    }
    // A non-paragraph text keeps the whole string in group 1, with no prior change to carry.
    return WriteGroupOne(entity, name, text, changed);
}
