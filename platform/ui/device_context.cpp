// What device contexts do alike on every backend: the handle moves with the
// object and is released once, by the backend's Reset.
#include "platform/ui/gdi.h"

namespace ui {

DeviceContext::~DeviceContext() { Reset(); }

DeviceContext::DeviceContext(DeviceContext &&other) noexcept
    : dc_(other.dc_), kind_(other.kind_), window_(other.window_) {
    other.dc_ = nullptr;
    other.kind_ = Kind::kNone;
}

DeviceContext &DeviceContext::operator=(DeviceContext &&other) noexcept {
    if (this != &other) {
        Reset();
        dc_ = other.dc_;
        kind_ = other.kind_;
        window_ = other.window_;
        other.dc_ = nullptr;
        other.kind_ = Kind::kNone;
    }
    return *this;
}

}  // namespace ui
