// The layer-state file reader on arbitrary bytes: it must end with a status
// and never crash or hang. What it keeps must be storable as extended data,
// and a record written back in the file's layout must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "layerstates/lay_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string bytes(reinterpret_cast<const char *>(data), size);
    LayFile file = ParseLayerStateText(bytes);
    if (file.status != LayFile::Status::kOk && !file.layers.empty()) std::abort();
    for (const LayLayer &layer : file.layers) {
        for (const LayRecord &record : layer.records) {
            std::string text = "\"L\"\n";
            for (const LayPair &pair : record.pairs) {
                if (!StorableLayPair(pair)) std::abort();
                text += FormatLayPair(pair) + "\n";
            }
            LayFile again = ParseLayerStateText(text);
            if (again.status != LayFile::Status::kOk || again.layers.size() != 1 ||
                again.layers[0].records.size() != 1)
                std::abort();
            const LayRecord &back = again.layers[0].records[0];
            if (back.stateName != record.stateName || back.pairs.size() != record.pairs.size()) std::abort();
            for (std::size_t i = 0; i < back.pairs.size(); ++i)
                if (back.pairs[i].code != record.pairs[i].code || back.pairs[i].text != record.pairs[i].text ||
                    back.pairs[i].value != record.pairs[i].value)
                    std::abort();
        }
    }
    return 0;
}
