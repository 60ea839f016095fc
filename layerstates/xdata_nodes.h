// xdata_nodes.h - result-buffer nodes of extended data made by the plug-in:
// strings come from the host's allocator so that sds_relrb releases them
// with the list.
#pragma once

#include <string>

#include "frame/sds.h"

// A copy of `text` from sds_malloc, or null.
char *DupHostString(const std::string &text);
// A node of a string group holding a copy of `text`, or null.
sds_resbuf *MakeStringNode(int code, const std::string &text);
// Replaces the string of a string node.
void SetNodeString(sds_resbuf *node, const std::string &text);

// True for the group codes whose value is a string (RTSTR among them).
bool IsStringCode(int code);

// A copy of a layer-state record ready for extended data: lineweight (370)
// and plot flag (290) become 1070 nodes, a handle (5) a 1005 node. Null when
// a node cannot be copied.
sds_resbuf *CopyRecordForXData(const sds_resbuf *record);

// Builds a chain node by node; releases what it holds unless released.
class NodeChain {
public:
    NodeChain() = default;
    ~NodeChain() { sds_relrb(head_); }
    NodeChain(const NodeChain &) = delete;
    NodeChain &operator=(const NodeChain &) = delete;

    void String(int code, const std::string &text) { Append(MakeStringNode(code, text)); }
    void Short(int code, int value);
    // Links a node at the end; a null node marks the chain failed.
    void Append(sds_resbuf *node);
    // The chain, or null when a node could not be made.
    sds_resbuf *Release();

private:
    sds_resbuf *head_ = nullptr;
    sds_resbuf *tail_ = nullptr;
    bool failed_ = false;
};
