// Copies of entities placed through a transformation, as EXPLODE and INSERT
// make them: every geometric group of the entity is carried through the
// matrix, and what a type cannot express (a circle under a non-uniform
// scale, an insert under a shear) becomes the type that can.
#pragma once

#include <string>
#include <vector>

#include "database/database.h"
#include "geometry/transform.h"

namespace torvel {

// An entity not yet in the drawing, with its attributes or vertices (and
// SEQEND) when it has them.
struct EntityCopy {
    std::string type;
    GroupList groups;       // without handle, owner and reactor groups
    GroupList xdata;
    std::vector<EntityCopy> subs;
};

// The groups of `obj` ready to be made again as a new object: handle, owner,
// reactor and extension-dictionary groups removed.
GroupList CopyableGroups(const DbObject &obj);

// The AcDbEntity groups of a list (layer, colour, linetype, lineweight, ...).
GroupList EntityProperties(const GroupList &groups);

// Transforms `obj` (a block member; its attributes or vertices come along)
// by `m`. The copies are appended to `out`; usually one, several when a type
// had to be broken up. False with `why` when the object cannot be carried
// through the matrix. Dimensions get a new anonymous block in `db`.
bool TransformedCopies(Database &db, const DbObject &obj, const Mat4 &m, std::vector<EntityCopy> *out,
                       std::string *why, int depth = 0);

// Transforms the groups of a single-line text (TEXT, ATTDEF, ATTRIB) in place.
void TransformTextGroups(GroupList &g, const Mat4 &m);

// Adds the copies to `block` (in order; sub-entities owned by their parent)
// and returns the ids of the main entities.
std::vector<ObjectId> AddCopies(Database &db, const std::vector<EntityCopy> &copies, ObjectId block);

// Points typed at the host's prompts are in the current user coordinate
// system; these give the world point and direction.
Vec3 UcsToWcs(const Vec3 &p);
Vec3 UcsVectorToWcs(const Vec3 &v);
Vec3 UcsNormal();

}  // namespace torvel
