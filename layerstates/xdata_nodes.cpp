/*
 * Builds result-buffer chains whose strings come from sds_malloc, so sds_relrb frees nodes and
 * strings together. NodeChain links nodes as they are made. One null node marks the whole chain
 * failed, and Release then gives null while the destructor frees the nodes already linked.
 * CopyRecordForXData uses NodeChain to recode a record's group codes for extended data.
 */
#include "layerstates/xdata_nodes.h"

#include <cstring>

char *DupHostString(const std::string &text) {
    char *copy = static_cast<char *>(sds_malloc(text.size() + 1));
    if (!copy) return nullptr;
    std::memcpy(copy, text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

sds_resbuf *MakeStringNode(int code, const std::string &text) {
    sds_resbuf *node = sds_newrb(code);
    if (!node) return nullptr;
    node->resval.rstring = DupHostString(text);
    // A node whose string could not be copied is released at once, so callers never get a node
    // with a null string.
    if (!node->resval.rstring) {
        sds_relrb(node);
        return nullptr;
    }
    return node;
}

void SetNodeString(sds_resbuf *node, const std::string &text) {
    char *copy = DupHostString(text);
    if (!copy) return;
    // The old string is freed only after the copy succeeds, so a failed copy leaves the node
    // unchanged.
    sds_free(node->resval.rstring);
    node->resval.rstring = copy;
}

bool IsStringCode(int code) {
    return code == RTSTR || (code >= 0 && code <= 9) || (code >= 1000 && code <= 1003) ||
           (code >= 1005 && code <= 1009) || (code >= 100 && code <= 102) || (code >= 300 && code <= 309) ||
           (code >= 410 && code <= 419) || (code >= 430 && code <= 439) || (code >= 470 && code <= 479) ||
           code == 999;
}

sds_resbuf *CopyRecordForXData(const sds_resbuf *record) {
    NodeChain chain;
    for (const sds_resbuf *n = record; n; n = n->rbnext) {
        int code = n->restype;
        // Codes are remapped before the string test, so a handle (5) becomes 1005 and is copied as
        // a string.
        if (code == 370 || code == 290) code = 1070;
        if (code == 5) code = 1005;
        if (IsStringCode(code)) {
            chain.String(code, n->resval.rstring ? n->resval.rstring : "");
        } else if (code == 1004 || (code >= 310 && code <= 319)) {
            // A null node marks the chain failed, so any record holding a binary group copies to
            // null.
            chain.Append(nullptr);  // binary chunks are not part of a record
        } else {
            sds_resbuf *copy = sds_newrb(code);
            if (copy) copy->resval = n->resval;
            chain.Append(copy);
        }
    }
    return chain.Release();
}

void NodeChain::Short(int code, int value) {
    sds_resbuf *node = sds_newrb(code);
    if (node) node->resval.rint = short(value);
    Append(node);
}

void NodeChain::Append(sds_resbuf *node) {
    if (!node) {
        failed_ = true;
        return;
    }
    if (tail_) tail_->rbnext = node;
    else head_ = node;
    tail_ = node;
}

// On failure the nodes stay held and the destructor frees them. On success the pointers are
// cleared so the destructor frees nothing the caller now owns.
sds_resbuf *NodeChain::Release() {
    if (failed_) return nullptr;
    sds_resbuf *head = head_;
    head_ = tail_ = nullptr;
    return head;
}
