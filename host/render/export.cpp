/*
 * Writes a scene to a picture file whose format is chosen by the name's extension: SVG text, or
 * PNG pixels fitted into at most 1600 by 1200. The bytes are made in full first, then written
 * beside the target and renamed over it, so a failed write leaves any earlier file in place.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "database/file_names.h"
#include "database/group.h"
#include "render/picture.h"

namespace torvel {

namespace {

// Returns the upper-cased text after the last dot, or empty when there is no dot or the last dot
// lies in a folder name: "a.b/pic" gives "" and "pic.Svg" gives "SVG".
std::string Extension(const std::string &path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return UpperAscii(path.substr(dot + 1));
}

// Written aside and then put in place, so that a failed write never leaves
// half a file where a good one was.
bool WriteWhole(const std::string &path, const std::string &bytes, std::string *error) {
    std::string aside = path + ".part";
    std::error_code ec;
    {
        std::ofstream out(FsPath(aside), std::ios::binary | std::ios::trunc);
        if (!out) {
            *error = "cannot write " + path;
            return false;
        }
        out.write(bytes.data(), std::streamsize(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(FsPath(aside), ec);
            *error = "cannot write " + path;
            return false;
        }
    }
    // The rename replaces an existing file. On failure the part file is removed and the message
    // carries the system's reason.
    std::filesystem::rename(FsPath(aside), FsPath(path), ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(FsPath(aside), ignored);
        *error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

bool WriteSceneFile(const Scene &scene, const std::string &path, std::string *error) {
    std::string ext = Extension(path);
    if (ext == "SVG") return WriteWhole(path, SceneToSvg(scene), error);
    if (ext == "PNG") {
        PictureFrame frame = PictureFrame::Fit(scene, 1600, 1200);
        return WriteWhole(path, EncodeRgbPng(frame.width, frame.height, RasterizeScene(scene, frame)), error);
    }
    *error = "the picture's name must end in .svg or .png";
    return false;
}

bool ExportPicture(const std::string &path, bool wholeSpace, std::string *error) {
    return WriteSceneFile(wholeSpace ? BuildCurrentScene() : BuildViewScene(), path, error);
}

}  // namespace torvel
