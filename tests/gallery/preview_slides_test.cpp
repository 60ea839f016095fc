#include <gtest/gtest.h>

#include <string>

#include "gallery/slide.h"
#include "gallery_files.h"
#include "tools/gallery/preview_slides.h"

namespace {

// Counts what a slide draws and checks that it stays inside its picture.
class Census : public SlideSink {
public:
    bool OnHeader(const SlideHeader &h) override {
        header = h;
        return true;
    }
    bool OnVector(const SlidePoint &a, const SlidePoint &b, int) override {
        ++vectors;
        inside = inside && In(a) && In(b);
        return true;
    }
    bool OnPolygon(const SlidePoint *v, int n, int) override {
        ++polygons;
        for (int i = 0; i < n; ++i)
            inside = inside && In(v[i]);
        return true;
    }
    bool In(const SlidePoint &p) const { return p.x >= 0 && p.y >= 0 && p.x <= header.xmax && p.y <= header.ymax; }
    SlideHeader header;
    int vectors = 0, polygons = 0;
    bool inside = true;
};

TEST(PreviewSlides, CommittedFilesAreTheGeneratorsOutputAndReadCleanly) {
    for (const previewslides::Slide &s : previewslides::All()) {
        const std::string path = std::string(TOLLEX_SOURCE_DIR) + "/samples/slides/" + s.name + ".sld";
        EXPECT_TRUE(galleryfiles::ReadFile(path) == s.make())
            << path << " is stale: run tools/gallery/make_preview_slides";
        Census census;
        EXPECT_EQ(ReadSlideFile(path, false, "", census), SlideStatus::kEnd) << s.name;
        EXPECT_TRUE(census.inside) << s.name;
        EXPECT_GT(census.vectors, 20) << s.name;
        SlideVectorList list;
        LoadSlideVectors(list, (std::string(TOLLEX_SOURCE_DIR) + "/samples/slides/" + s.name).c_str());
        EXPECT_GT(list.Count(), 20) << s.name;
    }
    // the calligraphy cloud's tapered arcs are filled, the normal cloud's not
    Census norm, clfy;
    ReadSlideFile(std::string(TOLLEX_SOURCE_DIR) + "/samples/slides/rev_norm.sld", false, "", norm);
    ReadSlideFile(std::string(TOLLEX_SOURCE_DIR) + "/samples/slides/rev_clfy.sld", false, "", clfy);
    EXPECT_EQ(norm.polygons, 0);
    EXPECT_GE(clfy.polygons, 100);
}

TEST(PreviewSlides, CloudArcsJoinAtTheirChordEnds) {
    // Each arc of the normal cloud starts where the previous one ended: the
    // polyline of the whole cloud is closed.
    std::vector<previewslides::P> path = previewslides::CloudPath({220, 200}, 150, 115, 12);
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        previewslides::Arc arc = previewslides::ArcOver(path[i], path[i + 1]);
        previewslides::P a = arc.At(0), b = arc.At(1);
        EXPECT_NEAR(a.x, path[i].x, 1e-6);
        EXPECT_NEAR(a.y, path[i].y, 1e-6);
        EXPECT_NEAR(b.x, path[i + 1].x, 1e-6);
        EXPECT_NEAR(b.y, path[i + 1].y, 1e-6);
        // bulging outwards: the arc's middle lies farther from the cloud's
        // centre than the chord's middle
        previewslides::P m = arc.At(0.5);
        double chordMid = std::hypot((path[i].x + path[i + 1].x) / 2 - 220, (path[i].y + path[i + 1].y) / 2 - 200);
        EXPECT_GT(std::hypot(m.x - 220, m.y - 200), chordMid);
    }
}

}  // namespace
