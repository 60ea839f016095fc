// Pictures of the drawing from the console: EXPORT and --svg/--png. The SVG
// is read back with an XML parser, the PNG decoded by an independent
// decoder (Python's zlib) and checked pixel by pixel where it matters.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "support/host_runner.h"
#include "support/script_run.h"
#include "support/test_paths.h"

using tollex_test::Has;
using tollex_test::HostOptions;
using tollex_test::HostRun;
using tollex_test::RunHost;

namespace {


bool HavePython() { return std::system("python3 -c 'import zlib, xml.etree.ElementTree' >/dev/null 2>&1") == 0; }

// Runs a Python snippet on `file`; its standard output.
std::string Python(const std::string &code, const std::string &file) {
    std::string script = file + ".py";
    std::ofstream(script) << code;
    std::string out = file + ".out";
    std::string cmd = "python3 '" + script + "' '" + file + "' >'" + out + "' 2>&1";
    int rc = std::system(cmd.c_str());
    std::string text = tollex_test::ReadFileBytes(out);
    return rc == 0 ? text : "python failed: " + text;
}

// layer -> "handle:type" of each object group, one per line
const char *kSvgObjects = R"(import sys, xml.etree.ElementTree as ET
ns = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
print('space', root.get('data-space'))
for layer in root.iter(ns + 'g'):
    name = layer.get('data-layer')
    if name is None: continue
    for obj in layer.findall(ns + 'g'):
        shapes = len(list(obj))
        print(name, obj.get('data-handle'), obj.get('data-type'), shapes)
)";

// "W H" then the RGB of the pixels asked for on the command line
const char *kPngPixels = R"(import sys, zlib, struct
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
pos, idat = 8, b''
while pos < len(data):
    n, kind = struct.unpack('>I4s', data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    assert zlib.crc32(kind + body) & 0xffffffff == struct.unpack('>I', data[pos + 8 + n:pos + 12 + n])[0]
    if kind == b'IHDR': w, h, depth, ctype = struct.unpack('>IIBB', body[:10])
    if kind == b'IDAT': idat += body
    pos += 12 + n
assert depth == 8 and ctype == 2
raw = zlib.decompress(idat)
stride = 1 + 3 * w
assert len(raw) == stride * h
assert all(raw[y * stride] == 0 for y in range(h))
print(w, h)
# per colour: its pixel count and bounds, row by row with one bit a pixel
tables = [bytes(1 if v == value else 0 for v in range(256)) for value in range(256)]
def mask(channel, value):
    return int.from_bytes(channel.translate(tables[value]), 'big')
stats = {}
for y in range(h):
    row = raw[y * stride + 1:(y + 1) * stride]
    chans = (row[0::3], row[1::3], row[2::3])
    for c in ('ff0000', '00ff00', 'ffffff', '212830', '0000ff'):
        v = bytes.fromhex(c)
        m = mask(chans[0], v[0]) & mask(chans[1], v[1]) & mask(chans[2], v[2])
        if not m: continue
        n = bin(m).count('1')
        first = w - 1 - (m.bit_length() - 1) // 8
        last = w - 1 - ((m & -m).bit_length() - 1) // 8
        s = stats.setdefault(c, [0, w, -1, h, -1])
        s[0] += n; s[1] = min(s[1], first); s[2] = max(s[2], last); s[3] = min(s[3], y); s[4] = max(s[4], y)
for c, s in stats.items():
    print(c, *s)
)";

// A red line 0,0-100,0, a green solid 20,20-80,80, a white circle at
// 50,50 radius 10 over it, and a long line on the layer HIDDEN.
const std::string kKnownDrawing =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n"
    "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nHIDDEN\n70\n0\n62\n5\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n62\n1\n10\n0\n20\n0\n30\n0\n11\n100\n21\n0\n31\n0\n"
    "0\nSOLID\n8\n0\n62\n3\n10\n20\n20\n20\n30\n0\n11\n80\n21\n20\n31\n0\n12\n20\n22\n80\n32\n0\n13\n80\n23\n80\n33\n0\n"
    "0\nCIRCLE\n8\n0\n62\n7\n10\n50\n20\n50\n30\n0\n40\n10\n"
    "0\nLINE\n8\nHIDDEN\n10\n0\n20\n0\n30\n0\n11\n0\n21\n5000\n31\n0\n"
    "0\nENDSEC\n0\nEOF\n";

struct Bounds {
    long count = 0;
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
};

std::map<std::string, Bounds> ColourBounds(const std::string &dump, int *w, int *h) {
    std::map<std::string, Bounds> out;
    std::istringstream in(dump);
    in >> *w >> *h;
    std::string colour;
    Bounds b;
    while (in >> colour >> b.count >> b.x0 >> b.x1 >> b.y0 >> b.y1) out[colour] = b;
    return out;
}

}  // namespace

TEST(ConsolePicture, SvgOfTheSampleHasItsVisibleLayersAndObjects) {
    HostOptions o;
    // a name relative to the folder torvel runs in (the test's), with a space
    const std::string path = "console picture.svg";
    std::remove(path.c_str());
    o.script = "-layer off WINDOWS\n\nexport " + path + "\n";
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string svg = tollex_test::ReadFileBytes(path);
    ASSERT_FALSE(svg.empty()) << r.transcript;
    EXPECT_TRUE(Has(r.transcript, "Picture written to " + path)) << r.transcript;
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    std::string copy = r.run_dir + "/picture.svg";
    std::ofstream(copy, std::ios::binary) << svg;
    std::remove(path.c_str());
    std::string objects = Python(kSvgObjects, copy);
    ASSERT_FALSE(Has(objects, "python failed")) << objects;
    EXPECT_TRUE(Has(objects, "space Model\n")) << objects;
    std::map<std::string, int> perLayer;
    std::set<std::string> handles;
    std::istringstream in(objects);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream f(line);
        std::string layer, handle, type;
        int shapes = 0;
        f >> layer >> handle >> type >> shapes;
        perLayer[layer]++;
        handles.insert(handle + ":" + type);
        EXPECT_GT(shapes, 0) << line;
    }
    // on and thawed: walls (12 lines, 2 polylines), doors, furniture, texts,
    // dimensions, centre lines; off: WINDOWS and GRID; frozen: HATCH
    EXPECT_EQ(perLayer["WALLS"], 14) << objects;
    EXPECT_EQ(perLayer["DOORS"], 2) << objects;
    EXPECT_EQ(perLayer["TEXT"], 4) << objects;
    EXPECT_EQ(perLayer["DIMS"], 2) << objects;
    EXPECT_EQ(perLayer["CENTER"], 2) << objects;
    EXPECT_EQ(perLayer.count("WINDOWS"), 0u) << objects;
    EXPECT_EQ(perLayer.count("GRID"), 0u) << objects;
    EXPECT_EQ(perLayer.count("HATCH"), 0u) << objects;
    EXPECT_EQ(perLayer.count("VPORTS"), 0u) << objects;   // paper space only
    for (const char *h : {"73:LINE", "92:INSERT", "A3:CIRCLE", "AB:ARC", "B8:TEXT", "BB:MTEXT", "C8:DIMENSION"})
        EXPECT_EQ(handles.count(h), 1u) << h << "\n" << objects;
}

TEST(ConsolePicture, PngOfAKnownDrawingHasItsColoursWhereTheObjectsAre) {
    HostOptions o;
    o.drawing_dxf = kKnownDrawing;
    o.script = "-layer off HIDDEN\n\n";
    o.args = {"--png", "known.png"};
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string png = tollex_test::ReadFileBytes("known.png");
    std::remove("known.png");
    ASSERT_GT(png.size(), 8u);
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    std::string tmp = r.run_dir + "/known.png";
    std::ofstream(tmp, std::ios::binary) << png;
    std::string dump = Python(kPngPixels, tmp);
    ASSERT_FALSE(Has(dump, "python failed")) << dump;
    int w = 0, h = 0;
    auto colours = ColourBounds(dump, &w, &h);
    // the hidden line (5000 long) is not drawn and not in the extents: the
    // picture is the 100 x 80 of the rest with its margin, 1200 high
    EXPECT_EQ(h, 1200) << dump;
    EXPECT_NEAR(double(w) / h, 104.0 / 83.2, 0.01) << dump;
    double scale = h / 83.2;
    double left = (w - 104 * scale) / 2 + 2 * scale, bottom = h - 1.6 * scale;   // world 0,0
    ASSERT_EQ(colours.count("ff0000"), 1u) << dump;
    ASSERT_EQ(colours.count("00ff00"), 1u) << dump;
    ASSERT_EQ(colours.count("ffffff"), 1u) << dump;
    ASSERT_EQ(colours.count("212830"), 1u) << dump;
    EXPECT_EQ(colours.count("0000ff"), 0u) << "the hidden layer's blue was drawn\n" << dump;
    // nothing in any other colour
    EXPECT_EQ(colours["ff0000"].count + colours["00ff00"].count + colours["ffffff"].count + colours["212830"].count,
              long(w) * h) << dump;
    // the red line: one pixel high at y = 0, from x = 0 to 100
    const Bounds &red = colours["ff0000"];
    EXPECT_NEAR(red.y0, bottom, 1.5);
    EXPECT_LE(red.y1 - red.y0, 1);
    EXPECT_NEAR(red.x0, left, 1.5);
    EXPECT_NEAR(red.x1, left + 100 * scale, 1.5);
    // the solid fills 20..80 in both directions (less the circle over it)
    const Bounds &green = colours["00ff00"];
    EXPECT_NEAR(green.x0, left + 20 * scale, 1.5);
    EXPECT_NEAR(green.x1, left + 80 * scale, 1.5);
    EXPECT_NEAR(green.y0, bottom - 80 * scale, 1.5);
    EXPECT_NEAR(green.y1, bottom - 20 * scale, 1.5);
    double side = 60 * scale;
    EXPECT_GT(green.count, long(side * side * 0.97)) << dump;
    // the circle: radius 10 around 50,50, drawn over the solid
    const Bounds &white = colours["ffffff"];
    EXPECT_NEAR(white.x0, left + 40 * scale, 1.5);
    EXPECT_NEAR(white.x1, left + 60 * scale, 1.5);
    EXPECT_NEAR(white.y0, bottom - 60 * scale, 1.5);
    EXPECT_NEAR(white.y1, bottom - 40 * scale, 1.5);
    EXPECT_NEAR(double(white.count), 2 * 3.14159 * 10 * scale, 2 * 3.14159 * 10 * scale * 0.3) << dump;
}

TEST(ConsolePicture, ExportRefusesAnUnknownKindAndAnUnwritablePlace) {
    HostOptions o;
    o.script = "export picture.bmp\nexport /nonexistent-folder/x.svg\n";
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    EXPECT_TRUE(Has(r.transcript, "Not exported: the picture's name must end in .svg or .png.")) << r.transcript;
    EXPECT_TRUE(Has(r.transcript, "Not exported: cannot write /nonexistent-folder/x.svg")) << r.transcript;
    HostOptions bad;
    bad.script = "";
    bad.args = {"--svg", "/nonexistent-folder/y.svg"};
    HostRun b = RunHost(bad);
    EXPECT_FALSE(b.crashed) << b.Describe();
    EXPECT_NE(b.exit_code, 0) << b.Describe();
    EXPECT_TRUE(Has(b.err, "cannot write /nonexistent-folder/y.svg")) << b.err;
}

TEST(ConsolePicture, PaperSpaceShowsTheModelThroughItsViewport) {
    HostOptions o;
    o.script = "setvar tilemode 0\n";
    o.args = {"--svg", "console-paper.svg"};
    HostRun r = RunHost(o);
    ASSERT_TRUE(r.ok()) << r.Describe();
    std::string svg = tollex_test::ReadFileBytes("console-paper.svg");
    std::remove("console-paper.svg");
    ASSERT_FALSE(svg.empty());
    if (!HavePython()) GTEST_SKIP() << "python3 is not installed";
    std::string copy = r.run_dir + "/paper.svg";
    std::ofstream(copy, std::ios::binary) << svg;
    std::string objects = Python(kSvgObjects, copy);
    ASSERT_FALSE(Has(objects, "python failed")) << objects;
    EXPECT_TRUE(Has(objects, "space Paper\n")) << objects;
    EXPECT_TRUE(Has(objects, "TITLE D7 INSERT")) << objects;      // the title block on the sheet
    EXPECT_TRUE(Has(objects, "VPORTS DF VIEWPORT")) << objects;   // the viewport's frame
    EXPECT_TRUE(Has(objects, "WALLS 73 LINE")) << objects;        // the model inside it
    EXPECT_FALSE(Has(objects, " BB MTEXT")) << objects;           // the notes lie outside its view
}
