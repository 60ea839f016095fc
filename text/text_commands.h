// text_commands.h - the text tools: find and replace, text fit and text
// explode.
#pragma once

void FindCommand();     // C:find
void TextfitCommand();  // C:textfit
void TxtexpCommand();   // C:txtexp
