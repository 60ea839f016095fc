// shortcut_commands.h - one-prompt drafting shortcuts for a house drafting
// standard: layers, dimensions, linetype scales, centre lines and chamfer
// labels. Their texts are stored in GBK and handed to the host converted to
// its code page (GbkForHost).
#pragma once

// Layers (layer_shortcuts.cpp).
void ChentCommand();       // move chosen objects to a named layer
void ChentsCommand();      // copy them in place, then move the chosen ones
void VbCommand();          // lock the layer of a picked object
void BvCommand();          // unlock the layer of a picked object
void CloselayerCommand();  // make a layer current and on, the old one off
void OnlayerCommand();     // thaw a layer and make it current

// Dimensions and linetypes (dimension_helpers.cpp).
void AcCommand();    // linear scale factor of chosen dimensions
void InitCommand();  // the standard layers
void CccCommand();   // linetype scale of centre and hidden lines by dash count
void CdCommand();    // tolerance preset on chosen dimensions

// Drawing (centre_lines.cpp).
void DcCommand();    // centre lines on circles, arcs and rectangles
void DdcCommand();   // chamfer size or angle on a leader
void TestCommand();  // two connected lines through three points
