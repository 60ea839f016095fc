// lman_command.h - the layer-state commands: -lman on the command line and
// lman, which shows the manager dialog when dialogs are allowed.
#pragma once

#include <string>

void LmanCommand();      // C:lman
void LmanTextCommand();  // C:-lman

// The listing of the "?" option: asks for a name (Enter: all) and prints the
// saved states of that name.
void ListLayerStatesCommand();
// The "Save" option: asks for a name and saves the layers under it.
void SaveLayerStateCommand();

// A state name as typed: blanks trimmed, letters upper-cased. Empty when
// nothing is left.
std::string NormalizeStateName(const std::string &typed);
// A name the record format can carry: not empty, short enough for one
// string of extended data, not ending in "}" (which closes a record).
bool IsValidStateName(const std::string &name);

// The ".lay" file named after the drawing: its folder, its file name, ".lay".
std::string DefaultLayerStateFile();
