/*
 * Reports on the host console that the command just dispatched is not in this build, naming it by
 * its registered word.
 */
#include "frame/placeholder.h"

#include "frame/command_table.h"
#include "frame/sds.h"

const char NotAvailableMessage[] = "\n%s: 此版本尚未提供此命令。";

void CommandNotAvailable() {
    int code = sds_getfuncode();
    const char *word = "?";
    if (code >= 0 && code < CommandCount) {
        word = CommandTable[code].name;
        if (word[0] == 'C' && word[1] == ':') word += 2;
    }
    sds_printf(NotAvailableMessage, word);
}
