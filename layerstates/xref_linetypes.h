// xref_linetypes.h - bound copies of linetypes that come from external
// references and whose name a local linetype already has.
#pragma once

// For every xref-dependent linetype "XREF|NAME" that carries its reference
// (group 340) and whose NAME is also a local linetype, makes a local copy of
// its definition named "XREF$N$NAME" (N from 0, past the names in use), as a
// reference is bound. Answers how many were made.
int CopyXrefLinetypes();
