// A picture of one space of the drawing as it is seen: the objects on
// layers that are on and thawed, each broken into strokes and filled areas
// in world coordinates with the colour and lineweight it shows in. The SVG
// and PNG writers draw the same scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "database/database.h"
#include "geometry/curve2d.h"

namespace torvel {

struct SceneStroke {
    std::vector<Vec2> points;
    bool closed = false;
    uint32_t rgb = 0xFFFFFF;    // 0xRRGGBB
    double widthMm = 0.25;      // lineweight
};

struct SceneFill {
    std::vector<std::vector<Vec2>> rings;
    bool nonZero = false;       // glyphs fill by winding, hatches and solids even-odd
    uint32_t rgb = 0xFFFFFF;
};

// One object of the space with everything it draws (an insert with its
// block's objects and attributes).
struct SceneItem {
    std::string type, layer, handle;
    std::vector<SceneStroke> strokes;
    std::vector<SceneFill> fills;
};

struct Scene {
    std::string space;          // "Model" or "Paper"
    std::vector<std::string> layers;   // the layers drawn, in table order
    std::vector<SceneItem> items;
    double lo[2] = {0, 0}, hi[2] = {0, 0};   // extents of what is drawn, or the view's window
    bool empty = true;
    bool window = false;        // lo and hi are a view's window: drawn edge to edge, without a margin
    uint32_t background = 0x212830;
};

// The scene of the current space of the host's drawing, all of it.
Scene BuildCurrentScene();
// What the current view shows of it: the objects that reach into the view's
// window, framed by that window.
Scene BuildViewScene();
// The scene of `space` (a block record of model or paper space); `visible`
// decides whether an object's layer is shown.
Scene BuildScene(const Database &db, ObjectId space, const std::function<bool(const DbObject &)> *visible);

}  // namespace torvel
