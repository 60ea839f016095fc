// xlist.h - listing an object nested in a block insert or an external
// reference: its type, layer, colour and linetype, and the block name of a
// nested insert or the style of a text.
#pragma once

#include <string>

#include "frame/sds.h"

// What is reported about a nested object.
struct NestedObjectReport {
    std::string object;     // the type; "VERTEX" as "POLYLINE", "INSERT" as "BLOCK"
    std::string blockName;  // of an insert
    std::string styleName;  // of a text
    std::string layer;
    std::string colour;     // the colour's name, or its number
    std::string linetype;
};

// The text for a colour number: the names of 0 (by block), 1 to 7 and 256
// (by layer), the number itself for any other.
std::string NestedColourText(int colour);

// The report of an entity list as sds_entget gives it.
NestedObjectReport DescribeNestedObject(const sds_resbuf *entity);

// The dialog template that shows a report: 4005 for a block, 4004 for a
// text, 4003 for anything else.
int NestedReportTemplate(const NestedObjectReport &report);

// Asks for a nested object and reports it in a dialog (`dialog` true) or
// on the text screen.
void ListNestedObject(bool dialog);

void XlistCommand();      // C:xlist
void XlistTextCommand();  // C:-xlist
