// select_commands.h - the selection commands. Each leaves a computed
// selection for the next command: the "except" commands as the host's
// pick-first (and grip) set, getsel as the host's previous selection.
#pragma once

// Everything except the previous selection set.
void ExpCommand();
// Everything except the objects inside or crossing a window.
void ExcCommand();
// Everything except the objects wholly inside a window.
void ExwCommand();
// Everything except the objects crossed by a fence.
void ExfCommand();
// Everything except the objects inside or crossing a polygon.
void ExcpCommand();
// Everything except the objects wholly inside a polygon.
void ExwpCommand();

// Every object on the layer of one example object and of the type of another.
void GetselCommand();
