// layer_state_test_support.h - what the layer-state tests share: the
// command's texts as the Big5 bytes it prints, the records a layer carries
// in a saved drawing, and files in the test's temporary folder.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "layers/layer_test_support.h"
#include "ui/ui_test_support.h"

namespace layer_state_test {

using layer_test::Drawing;
using layer_test::Result;
using layer_test::RunScript;
using tollex_test::Count;
using tollex_test::Has;
using ui_test::Big5;

inline std::string NoCurrentState() { return Big5("\n當前圖層狀態: *未命名*"); }
inline std::string CurrentState(const std::string &name) { return Big5("\n當前圖層狀態: ") + name; }
inline std::string Saved(const std::string &name) { return Big5("\n圖層狀態: ") + name + Big5(" 被保存。"); }
inline std::string Restored(const std::string &name) { return Big5("\n圖層狀態: ") + name + Big5(" 已恢復。"); }
inline std::string NoneFound() { return Big5("\n未找到保存的圖層狀態"); }
inline std::string InvalidName() { return Big5("\n無效名稱。"); }
inline std::string OverwritePrompt() { return Big5("圖層已經存在。覆蓋嗎？[是(Y)/否(N)] <是>: "); }
inline std::string OptionPrompt() {
    return Big5("\n輸入圖層狀態選項 [?/輸入(I)/輸出(E)/保存(S)/恢復(R)/刪除(D)/重命名(N)]: ");
}
inline std::string XrefRefused(const std::string &layer) {
    return Big5("\n無法輸入外部參照的圖層: “") + layer + Big5("”");
}

// One record as "code value" strings, opening to closing node.
using Record = std::vector<std::string>;

// The "KVR" records of a layer of the saved drawing, in order.
inline std::vector<Record> Records(const Result &run, const std::string &layer) {
    std::vector<Record> records;
    const torvel::DbObject *o = run.Layer(layer);
    if (!o) return records;
    bool inApp = false;
    for (const torvel::Group &g : o->xdata) {
        if (g.code == 1001) {
            inApp = g.Text() == "KVR";
            continue;
        }
        if (!inApp) continue;
        std::string value = g.kind == torvel::ValueKind::Int16 ? std::to_string(g.integer) : g.TextString();
        if (g.code == 1000 && !value.empty() && value[0] == '{') records.emplace_back();
        if (!records.empty()) records.back().push_back(std::to_string(g.code) + " " + value);
    }
    return records;
}

// The same without plot-style handles, which differ between drawings.
inline std::vector<Record> RecordsWithoutHandles(const Result &run, const std::string &layer) {
    std::vector<Record> records = Records(run, layer);
    for (Record &r : records)
        for (auto it = r.begin(); it != r.end();) it = it->rfind("1005 ", 0) == 0 ? r.erase(it) : it + 1;
    return records;
}

inline std::string TempPath(const std::string &name) { return testing::TempDir() + name; }

inline void WriteFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

inline std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace layer_state_test
