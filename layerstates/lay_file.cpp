/*
 * Imports and exports layer-state files for the drawing. An import reads the whole file with a
 * size cap and hands the bytes to ParseLayerStateText. For each parsed layer it then skips
 * xref-dependent names, creates missing layers with the LAYER command after checking the name, and
 * stores each record through WriteLayerStateRecord. An export walks the layer table, reads each
 * layer's records with ReadLayerStateRecords, and keeps only the wanted states whose every pair
 * the text layout can carry. It writes those records under a quoted layer-name line. The two file
 * dialogs share the title style, filter, extension, starting folder and default file name.
 */
#include "layerstates/lay_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/mbcs.h"
#include "frame/sds.h"
#include "frame/utilities.h"
#include "layerstates/layer_state_store.h"
#include "layerstates/lman_command.h"
#include "layerstates/table_names.h"
#include "layerstates/xdata_nodes.h"
#include "platform/ui/common.h"

namespace {

const char kXrefLayer[] = "\n無法輸入外部參照的圖層: “%s”";
const char kInvalidLayer[] = "\n無效的圖層名稱: “%s”";
const char kCannotOpen[] = "\n無法打開文件: %s";
const char kTooLarge[] = "\n文件太大, 沒有輸入: %s";
const char kNotLayFile[] = "\n不是有效的圖層狀態文件, 沒有輸入: %s";
const char kBadRecord[] = "\n圖層狀態記錄無效, 已忽略: %s";
const char kCannotWrite[] = "\n無法寫入文件: %s";
const char kRecordsRefused[] = "\n%d 個圖層狀態記錄因圖層的擴展數據已滿而未輸入, 已輸入 %d 個。";
const char kNothingToExport[] = "\n未找到保存的圖層狀態";
const char kDialogTitle[] = "輸入文件名";
const char kExportTitle[] = "輸出文件名";
const char kFilter[] = "Lay File (*.lay)|*.lay||";

std::string TrimBlanks(const std::string &line) {
    std::size_t a = line.find_first_not_of(' '), b = line.find_last_not_of(' ');
    return a == std::string::npos ? "" : line.substr(a, b - a + 1);
}

// The host's rules for a layer name: no separators or wildcards, no blanks
// at the ends, no control characters. Double-byte characters are stepped
// over whole: their second byte may look like "|" or "\".
bool ValidLayerName(const std::string &name) {
    // A name must be 1 to 255 bytes. A name with blanks at either end differs from its trimmed
    // form and is refused: " A" fails, "A B" passes.
    if (name.empty() || name.size() > 255 || TrimBlanks(name) != name) return false;
    for (const char *p = name.c_str(); *p; p = MbcsNext(p)) {
        if (MbcsCharLength(p) == 2) continue;
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || std::strchr("<>/\\\":;?*|,=`", c)) return false;
    }
    return true;
}

// A name is xref-dependent when it holds a "|" anywhere, which is what the pattern "*|*" matches.
bool IsXrefLayer(const std::string &name) { return sds_wcmatch(name.c_str(), "*|*") == RTNORM; }

// Builds a host node chain from a parsed record, keeping the pair order. The caller skips the
// record when the chain comes back null.
sds_resbuf *RecordChain(const LayRecord &record) {
    NodeChain chain;
    for (const LayPair &p : record.pairs) {
        if (p.isString) chain.String(p.code, p.text);
        else chain.Short(p.code, p.value);
    }
    return chain.Release();
}

// Reads in 64 KiB blocks and stops as soon as the total passes kMaxLayFileSize, so an oversized
// file is not read to its end; tooLarge then tells the caller. Answers false only when the file
// cannot be opened or a read error occurs.
bool ReadWholeFile(const std::string &fileName, std::string *bytes, bool *tooLarge) {
    *tooLarge = false;
    std::FILE *file = std::fopen(fileName.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        bytes->append(buffer, n);
        if (bytes->size() > kMaxLayFileSize) {
            *tooLarge = true;
            break;
        }
    }
    bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

std::string StringVar(const char *name) {
    sds_resbuf value = {};
    if (sds_getvar(name, &value) != RTNORM) return "";
    // The string is freed only when the host returned a string value.
    std::string text = value.restype == RTSTR && value.resval.rstring ? value.resval.rstring : "";
    if (value.restype == RTSTR) sds_free(value.resval.rstring);
    return text;
}

}  // namespace

void ReadLayerStateFile(const std::string &fileName) { ImportLayerStates(fileName); }

bool ImportLayerStates(const std::string &fileName) {
    std::string bytes;
    bool tooLarge = false;
    if (!ReadWholeFile(fileName, &bytes, &tooLarge)) {
        sds_printf(kCannotOpen, fileName.c_str());
        return false;
    }
    // An oversized read is not parsed. A LayFile with status kTooLarge is made directly, so both
    // size checks report through the same message.
    LayFile file = tooLarge ? LayFile{LayFile::Status::kTooLarge, {}, {}} : ParseLayerStateText(bytes);
    if (file.status == LayFile::Status::kTooLarge) {
        sds_printf(kTooLarge, fileName.c_str());
        return false;
    }
    if (file.status != LayFile::Status::kOk) {
        sds_printf(kNotLayFile, fileName.c_str());
        return false;
    }
    // Bad records are only reported; the file's other records are still imported.
    for (const std::string &bad : file.badRecords) sds_printf(kBadRecord, bad.c_str());

    std::vector<std::string> layers;
    // The names already in the drawing. Each created layer is appended, so a layer named twice in
    // the file is created once.
    CollectTableNames("layer", layers);
    int kept = 0, refused = 0;
    for (const LayLayer &layer : file.layers) {
        if (IsXrefLayer(layer.name)) {
            sds_printf(kXrefLayer, layer.name.c_str());
            continue;
        }
        bool known = false;
        // Case is ignored, so a drawing layer "walls" matches the parser's upper-cased "WALLS".
        for (const std::string &name : layers) known = known || MbcsEqualNoCase(name, layer.name);
        if (!known) {
            // only a name the host accepts reaches the LAYER command, so a
            // separator in a file cannot make layers other than the one named
            if (!ValidLayerName(layer.name)) {
                sds_printf(kInvalidLayer, layer.name.c_str());
                continue;
            }
            // The trailing empty string ends the LAYER command after the one new layer.
            sds_command(RTSTR, "layer", RTSTR, "new", RTSTR, layer.name.c_str(), RTSTR, "", RTNONE);
            layers.push_back(layer.name);
        }
        sds_name entity;
        // The layer is looked up again even when it was just created. If the host made none, that
        // layer's records are skipped.
        if (sds_tblobjname("layer", layer.name.c_str(), entity) != RTNORM) continue;
        for (const LayRecord &record : layer.records) {
            sds_resbuf *chain = RecordChain(record);
            if (!chain) continue;
            // With a prebuilt chain, the layer's own fields and the "0" layer name go unused. The
            // record is stored under the name its opening marker carries and replaces any earlier
            // record of that name. False counts as refused.
            if (WriteLayerStateRecord(entity, record.stateName, "0", nullptr, chain)) ++kept;
            else ++refused;
            sds_relrb(chain);
        }
    }
    // a layer's extended data holds so much: say what did not fit
    if (refused > 0) sds_printf(kRecordsRefused, refused, kept);
    // Example: kept 0 and refused 3 gives false. A file with no records at all gives true.
    return kept > 0 || refused == 0;
}

int ImportLayerStateFile(std::string &path) {
    // Registering the application first lets extended data be attached under its name.
    RegisterLayerStateApp();
    ui::OpenFileOptions options;
    options.title = kDialogTitle;
    options.filter = kFilter;
    options.defaultExtension = "lay";
    options.initialFolder = StringVar("dwgprefix");
    options.defaultFileName = DefaultLayerStateFile();
    std::string chosen;
    if (!ui::ShowOpenFileDialog(HostMainWindow, options, &chosen)) return 0;
    // path is set before the import, so the caller has the chosen file even when the answer is 0.
    path = chosen;
    // a file that could not be read is no import: the caller reports none
    return ImportLayerStates(path) ? 1 : 0;
}

bool AskExportFile(std::string *path) {
    ui::OpenFileOptions options;
    options.title = kExportTitle;
    options.filter = kFilter;
    options.defaultExtension = "lay";
    options.initialFolder = StringVar("dwgprefix");
    options.defaultFileName = DefaultLayerStateFile();
    return ui::ShowSaveFileDialog(HostMainWindow, options, path);
}

bool ExportLayerStates(const std::string &fileName, const std::vector<std::string> &names) {
    std::string text;
    std::vector<std::string> layers;
    CollectTableNames("layer", layers);
    for (const std::string &name : layers) {
        // the import refuses xref-dependent layers: they are not written
        if (MbcsFindChar(name.c_str(), '|')) continue;
        sds_name layer;
        if (sds_tblobjname("layer", name.c_str(), layer) != RTNORM) continue;
        std::string lines;
        // Each record is a separate chain owned here and released once it is formatted.
        for (sds_resbuf *record : ReadLayerStateRecords(layer)) {
            // The opening node's string without its first character is the state name.
            std::string state = record->resval.rstring + 1;
            bool wanted = names.empty();
            // An empty names list selects every state; matching ignores case.
            for (const std::string &n : names) wanted = wanted || MbcsEqualNoCase(n, state);
            std::string out;
            bool carried = true;
            // The walk stops at the first pair the layout cannot carry. A record holding such a
            // pair is left out whole rather than written in part.
            for (const sds_resbuf *n = record; n && carried; n = n->rbnext) {
                LayPair pair;
                pair.code = n->restype;
                if (IsStringCode(n->restype) && n->resval.rstring) {
                    pair.isString = true;
                    pair.text = n->resval.rstring;
                } else if (n->restype >= 1060 && n->restype <= 1070) {
                    pair.value = n->resval.rint;
                } else {
                    carried = false;  // the layout has no syntax for it
                }
                carried = carried && StorableLayPair(pair);
                out += FormatLayPair(pair) + "\n";
            }
            sds_relrb(record);
            if (wanted && carried) lines += out;
        }
        // A layer with no wanted record gets no name line.
        if (!lines.empty()) text += "\"" + name + "\"\n" + lines;
    }
    if (text.empty()) {
        sds_printf(kNothingToExport);
        return false;
    }
    // The file is opened in text mode. Where newlines are translated, the file gets CR LF, and the
    // parser strips the CR again.
    std::FILE *file = std::fopen(fileName.c_str(), "w");
    // A short write and a failed close both count as failure.
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) {
        sds_printf(kCannotWrite, fileName.c_str());
        return false;
    }
    return true;
}
