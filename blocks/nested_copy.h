// nested_copy.h - turns an object nested in block inserts into ordinary
// objects of the current space, lying exactly where the object is seen.
//
// The object is copied out in the coordinates of its own block definition,
// wrapped into an anonymous block, and that block is inserted with the
// placement of the innermost container and exploded by the host; the pieces
// are wrapped again and inserted with the placement of the next container,
// up to the outermost insert. The host's own insert and explode do every
// transformation; the anonymous blocks that were exploded are purged.
#pragma once

#include <string>

#include "frame/sds.h"

// Copies `object`, nested in the inserts of `containers` (innermost first;
// null when the object is not nested), into the current space. `result` is
// a new selection set with the copies; the caller frees it.
void CopyNestedObject(const sds_name object, const sds_resbuf *containers, sds_name result);

// Prepares a list read with sds_entget so that sds_entmake makes a new,
// independent object from it (no name, handle, owner links or paper-space
// flag; frozen layers and shape styles not referred to; attributes become
// attribute definitions; hatches lose their associativity).
void CleanEntityList(sds_resbuf **list);

// Drops references to frozen layers and to linetypes and dimension styles
// that carry bit 1, and sends texts of a shape style to "textstyle".
void FixTableReferences(sds_resbuf **list);

// Moves every member of `set` into a new anonymous block with base point
// `base`; `name` receives the block's name. 0 when the block header could
// not be made, else 1.
int MakeAnonymousBlock(const sds_name set, const sds_point base, std::string *name);

// The three stages of MakeAnonymousBlock; each 1 on success, 0 on failure.
int BeginBlockDefinition(const char *name, const sds_point base);
int AddEntityToBlock(const sds_name entity);
int EndBlockDefinition(std::string *name);

// A new set holding every entity that follows `entity` in the drawing.
void CollectEntitiesAfter(const sds_name entity, sds_name set);

// Sets group 60 (1 invisible, 0 visible) of every member of the set.
void SetVisibility(const sds_name set, int value);

// Moves `newInsert`, an insert of a block based at the origin that stands in
// for `container`, so that its contents lie where the container shows them.
void CompensateBasePoint(const sds_name newInsert, const sds_name container);

// The polyline of the container's block definition that owns `vertex`.
// False when no polyline precedes it there.
bool FindVertexOwner(const sds_name container, const sds_name vertex, sds_name owner);
