// layer_rewrite.h - reaching the objects of a layer that no selection set
// holds: objects inside block definitions, attributes of block references
// and the end markers of complex objects. Used by laymrg and laydel.
#pragma once

#include <string>
#include <vector>

#include "frame/sds.h"

// Appends to `blocks` the name of every block definition (external
// references and what depends on them aside) that holds an object, or whose
// header lies, on `layer`. Only objects that stand directly in a definition
// count; nested references are not followed. Prints a progress text and
// wipes it again.
void FindBlocksUsingLayer(std::string layer, std::vector<std::string> &blocks);

// Rebuilds the definition of `block`: with mode "MERGE" the objects on any
// of `layers` move to `target`; with "DELETE" they are dropped (a complex
// object whose head is on them goes whole; an end marker on them moves to its
// head's layer). A delete that empties the definition erases the block's
// references and purges the block. A block that does not exist is left.
void RewriteBlockDefinition(std::string block, const std::vector<std::string> &layers, std::string mode,
                            std::string target);

// Repairs the block references with attributes after the objects of `layer`
// were moved ("MERGE", to `target`) or erased ("DELETE"): attributes on the
// layer are moved or dropped, and a reference whose end marker lay on the
// layer, or that lost attributes, is made again with the end marker on its
// own layer.
void RewriteInsertAttributes(std::string layer, std::string mode, std::string target);

// Moves the vertices and end markers of the drawing's polylines that lie on
// any of `layers` to `target` (selection sets hold only the heads); with no
// target, to the layer of their polyline when that is none of `layers`.
void MoveComplexParts(const std::vector<std::string> &layers, const std::string &target);

// A layout's own viewport (number 1) cannot be erased: when `entity` is one,
// it goes to layer 0 instead (so that its layer can still be deleted) and
// the answer is true.
bool KeepLayoutViewport(const sds_name entity);

// `name` as a selection-filter pattern that matches that name only: the
// wildcard characters of a single byte are escaped with a backquote.
std::string WildcardLiteral(const std::string &name);

// Splits `text` at `separator`: every part before a separator that is not at
// the start of the remaining text, then the rest when not empty. A separator
// at the start of the remaining text ends the splitting there.
void SplitAtChar(const char *text, std::vector<std::string> &pieces, char separator);
