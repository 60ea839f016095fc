// xref_linetypes.h - local copies of linetypes that come from external
// references, so that layer-state records (which keep an xref linetype
// "XREF|NAME" as "NAME") can be restored in the drawing.
#pragma once

// For every xref-dependent linetype "XREF|NAME" whose NAME is no linetype of
// the drawing, makes a local linetype NAME with the same definition.
// Answers how many were made.
int CopyXrefLinetypes();
