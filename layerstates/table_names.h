// table_names.h - the names of a symbol table's records, in table order.
// Shared by the layer-state store and by layer merge and delete.
#pragma once

#include <string>
#include <vector>

// Appends the name (group 2) of every record of `table` ("layer", "ltype",
// "BLOCK" ...) to `names`, in the order the table holds them.
void CollectTableNames(const char *table, std::vector<std::string> &names);
