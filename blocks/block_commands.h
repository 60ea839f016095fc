// block_commands.h - the block and attribute commands.
#pragma once

// Global attribute edit: asks for a block (a picked insert or a typed name)
// and one of its attributes (a picked attribute or a typed tag), then for a
// new text, and writes it into that attribute of every insert of the block,
// or of the inserts the user selects.
void GatteCommand();

// Lets the user select inserts and explodes each one the way it looked:
// attribute values stay as text, and what the block left to its insert
// (layer "0", BYBLOCK colour and linetype) takes the insert's properties.
void BurstCommand();

// Copies objects picked inside block inserts (or ordinary ones) out into the
// current space, to a dragged place.
void NcopyCommand();
// Trims, or extends, objects against edges picked inside block inserts.
void BtrimCommand();
void BextendCommand();
