// The scene as SVG: world coordinates under a y-flip, one <g> per layer
// (data-layer names it) holding one <g> per object (data-handle, data-type),
// strokes as polylines whose width stays in pixels at any zoom, texts as
// their glyph outlines.
#include <cmath>
#include <cstdio>
#include <map>

#include "database/text_codec.h"
#include "render/picture.h"

namespace torvel {

namespace {

// Masks to 24 bits, so any higher bits are dropped and the result is always six hex digits; for
// example, 0x1FF0000 gives "#ff0000".
std::string Hex(uint32_t rgb) {
    char b[8];
    std::snprintf(b, sizeof b, "#%06x", unsigned(rgb & 0xFFFFFF));
    return b;
}

// Ten significant digits keep world coordinates exact enough. NaN or infinity is written as 0 so
// that the attribute still parses.
std::string Num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.10g", std::isfinite(v) ? v : 0.0);
    return b;
}

// Text of the drawing's code page as XML attribute text in UTF-8.
std::string XmlText(const std::string &bytes) {
    // Escaping byte by byte after recoding is sound because every byte of a multi-byte UTF-8
    // sequence is 0x80 or above and never matches a case below. Tab is kept, while newline and
    // carriage return become '?'.
    std::string utf8 = RecodeText(bytes, DatabaseCodepage(), kUtf8Codepage);
    std::string out;
    for (unsigned char c : utf8) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // controls are not allowed in XML 1.0
            if (c < 0x20 && c != '\t') out += '?';
            else out += char(c);
        }
    }
    return out;
}

// Space-separated "x,y" pairs; an empty vector gives an empty string.
std::string Points(const std::vector<Vec2> &pts) {
    std::string s;
    for (const Vec2 &p : pts) {
        if (!s.empty()) s += ' ';
        s += Num(p.x) + "," + Num(p.y);
    }
    return s;
}

}  // namespace

std::string SceneToSvg(const Scene &scene, int maxWidth, int maxHeight) {
    PictureFrame f = PictureFrame::Fit(scene, maxWidth, maxHeight);
    // The pixel size divided by the scale gives the viewBox size in world units.
    double w = f.width / f.scale, h = f.height / f.scale;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The viewBox top is -f.y0 because the group below maps world y to -y.
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(f.width) + "\" height=\"" +
           std::to_string(f.height) + "\" viewBox=\"" + Num(f.x0) + " " + Num(-f.y0) + " " + Num(w) + " " + Num(h) +
           "\" data-space=\"" + scene.space + "\">\n";
    out += "<rect x=\"" + Num(f.x0) + "\" y=\"" + Num(-f.y0) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) +
           "\" fill=\"" + Hex(scene.background) + "\"/>\n";
    // Setting fill none here keeps polylines and polygons unfilled; each fill path sets its own
    // fill.
    out += "<g transform=\"scale(1,-1)\" fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
    // the layers in table order, then any an object names that the table lacks
    std::vector<std::string> layers = scene.layers;
    std::map<std::string, std::vector<const SceneItem *>> byLayer;
    // Keys are upper-cased so that names differing only in case share one group. Pre-creating an
    // entry for each table layer means the count check below adds only layers the table lacks,
    // under the first spelling an item uses.
    for (const std::string &l : layers) byLayer[UpperAscii(l)];
    for (const SceneItem &item : scene.items) {
        std::string key = UpperAscii(item.layer);
        if (!byLayer.count(key)) layers.push_back(item.layer);
        byLayer[key].push_back(&item);
    }
    for (size_t li = 0; li < layers.size(); ++li) {
        const std::string &layer = layers[li];
        std::string body;
        for (const SceneItem *itemPtr : byLayer[UpperAscii(layer)]) {
            const SceneItem &item = *itemPtr;
            body += "  <g data-handle=\"" + item.handle + "\" data-type=\"" + XmlText(item.type) + "\">\n";
            for (const SceneFill &fill : item.fills) {
                std::string d;
                for (const auto &ring : fill.rings) {
                    if (ring.empty()) continue;
                    // Each ring becomes a closed subpath of one path, so the fill rule decides
                    // which rings are holes.
                    d += "M" + Points({ring.front()});
                    for (size_t i = 1; i < ring.size(); ++i) d += "L" + Points({ring[i]});
                    d += "Z";
                }
                body += "    <path d=\"" + d + "\" fill=\"" + Hex(fill.rgb) + "\" stroke=\"none\" fill-rule=\"" +
                        (fill.nonZero ? "nonzero" : "evenodd") + "\"/>\n";
            }
            for (const SceneStroke &s : item.strokes) {
                body += std::string("    <") + (s.closed ? "polygon" : "polyline") + " points=\"" + Points(s.points) +
                        "\" stroke=\"" + Hex(s.rgb) + "\" stroke-width=\"" + std::to_string(StrokePixels(s.widthMm)) +
                        "\" vector-effect=\"non-scaling-stroke\"/>\n";
            }
            body += "  </g>\n";
        }
        // A layer with no items adds nothing to the body and gets no group. Because li counts
        // every layer, ids can have gaps but stay tied to the layer's position.
        if (body.empty()) continue;
        out += " <g id=\"layer-" + std::to_string(li) + "\" data-layer=\"" + XmlText(layer) + "\">\n" + body + " </g>\n";
    }
    out += "</g>\n</svg>\n";
    return out;
}

}  // namespace torvel
