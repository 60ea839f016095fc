// A drawing library generated for the Gallery tests: a folder tree of DXF
// drawings (some named .dwg, as the host reads both), preview slides beside
// them, a control file naming the root, and the host drawing the runs open.
#ifndef TOLLEX_TESTS_GALLERY_LIBRARY_H
#define TOLLEX_TESTS_GALLERY_LIBRARY_H

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "blocks/block_test_support.h"
#include "gallery/gallery_files.h"

namespace gallerylib {

// 許功: two Big5 characters whose second bytes are 0x5C, the backslash.
const std::string kBig5Folder = "\xB3\x5C\xA5\x5C";

// The line the simulated window system prints for a control, and for a
// list or drop-down list with its items.
inline std::string Control(int id, const std::string &kind, const std::string &rest) {
    char head[32];
    std::snprintf(head, sizeof head, "%6d ", id);
    return head + kind + std::string(kind.size() < 14 ? 14 - kind.size() : 1, ' ') + rest;
}
inline std::string List(int id, const char *kind, int selected, const std::vector<std::string> &items) {
    std::string rest = "selected " + std::to_string(selected) + ":";
    for (std::size_t i = 0; i < items.size(); ++i) rest += (i ? ", \"" : " \"") + items[i] + "\"";
    return Control(id, kind, rest);
}

inline std::string SlideBytes() {
    return galleryfiles::ReadFile(std::string(TOLLEX_SOURCE_DIR) + "/samples/slides/rev_norm.sld");
}

// A drawing holding one line, inserted as a block named after its file.
inline std::string SmallDrawing(double length) {
    return block_test::Drawing().Layer("0").Add(block_test::Line("0", 0, 0, length, length)).Dxf();
}

class Library {
public:
    Library() { std::filesystem::create_directories(dir_.Path() / "lib"); }
    std::string Root() const { return dir_.File("lib"); }
    std::string Path(const std::string &relative) const { return Root() + "/" + relative; }
    std::string Config() const { return dir_.File("config"); }
    std::string HostDrawing() const { return dir_.File("host.dxf"); }
    std::string SettingsFile() const { return Config() + "/tollex/registry"; }

    // A drawing at `relative` below the root, with its preview: "sld" a
    // slide, "empty" an empty slide, "" none.
    void AddDrawing(const std::string &relative, const std::string &preview = "sld",
                    const std::string &previewName = "") {
        std::string path = Path(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        galleryfiles::WriteFile(path, SmallDrawing(10));
        std::string slide = previewName.empty() ? path.substr(0, path.size() - 4) + ".sld"
                                                : std::filesystem::path(path).parent_path().string() + "/" + previewName;
        if (preview == "sld") galleryfiles::WriteFile(slide, SlideBytes());
        if (preview == "empty") galleryfiles::WriteFile(slide, "");
    }

    // The control file beside the host drawing, and the host drawing.
    void Finish(const std::string &controlText = "") {
        galleryfiles::WriteFile(dir_.File("Gallery.txt"),
                                controlText.empty() ? "  // the office library\n\n" + Root() + "\n" : controlText);
        galleryfiles::WriteFile(HostDrawing(), block_test::Drawing().Layer("0").Dxf());
    }

    void WriteSettings(const std::string &lines) {
        std::filesystem::create_directories(Config() + "/tollex");
        galleryfiles::WriteFile(SettingsFile(),
                                "[HKEY_CURRENT_USER\\\\Software\\\\Ostrevan\\\\Gallery\\\\DiskLib]\n" + lines);
    }
    std::string Settings() const { return galleryfiles::ReadFile(SettingsFile()); }

    block_test::Result Run(const std::string &script, const std::vector<std::string> &args = {}) const {
        tollex_test::HostOptions options;
        options.drawing = HostDrawing();
        options.script = script;
        options.args = args;
        options.env = {{"XDG_CONFIG_HOME", Config()}};
        block_test::Result run;
        run.host = tollex_test::RunHost(options);
        if (run.host.ok() && run.host.output_written) {
            std::string error;
            run.db = torvel::LoadDxfFile(run.host.output_dxf, &error);
        }
        return run;
    }

    // The nested library most tests use: six drawings in name order
    //   0 Archive/Doors/Wood/Single/old.dxf   empty preview
    //   1 Doors/Steel/Double/d3.dxf           no preview
    //   2 Doors/Wood/Single/d1.dxf
    //   3 Doors/Wood/Single/D2.DWG            preview "d2.sld"
    //   4 top.dxf
    //   5 許功/b1.dxf (left out with `big5` false: Windows file names go
    //     through the system's code page, which need not be Big5)
    void MakeNested(bool big5 = true) {
        AddDrawing("Archive/Doors/Wood/Single/old.dxf", "empty");
        AddDrawing("Doors/Steel/Double/d3.dxf", "");
        AddDrawing("Doors/Wood/Single/d1.dxf");
        AddDrawing("Doors/Wood/Single/D2.DWG", "sld", "d2.sld");
        galleryfiles::WriteFile(Path("Doors/Wood/Single/x.dwg.bak"), SmallDrawing(1));
        AddDrawing("top.dxf");
        if (big5) AddDrawing(kBig5Folder + "/b1.dxf");
        Finish();
    }

private:
    galleryfiles::ScratchDir dir_;
};

// The pixels of a PNG the simulated window system saved (8-bit RGB in
// stored deflate blocks, as it writes them); empty when it is none.
inline std::vector<uint32_t> ReadPng(const std::string &path, int *width, int *height) {
    std::string b = galleryfiles::ReadFile(path);
    auto u32 = [&b](std::size_t at) {
        return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
               uint32_t(uint8_t(b[at + 3]));
    };
    if (b.size() < 33 || b.compare(1, 3, "PNG") != 0) return {};
    *width = int(u32(16));
    *height = int(u32(20));
    std::string z;
    for (std::size_t at = 8; at + 8 <= b.size();) {
        uint32_t length = u32(at);
        if (b.compare(at + 4, 4, "IDAT") == 0) z += b.substr(at + 8, length);
        at += 12 + length;
    }
    std::string raw;
    for (std::size_t at = 2; at + 5 <= z.size();) {
        bool last = z[at] & 1;
        std::size_t length = uint8_t(z[at + 1]) | std::size_t(uint8_t(z[at + 2])) << 8;
        raw += z.substr(at + 5, length);
        at += 5 + length;
        if (last) break;
    }
    std::vector<uint32_t> pixels;
    std::size_t stride = std::size_t(*width) * 3 + 1;
    for (int y = 0; y < *height && (y + 1) * stride <= raw.size(); ++y)
        for (int x = 0; x < *width; ++x) {
            const char *p = raw.data() + y * stride + 1 + 3 * x;
            pixels.push_back(uint8_t(p[0]) | uint32_t(uint8_t(p[1])) << 8 | uint32_t(uint8_t(p[2])) << 16);
        }
    return pixels;
}


}  // namespace gallerylib

#endif
