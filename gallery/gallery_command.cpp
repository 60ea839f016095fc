/*
 * Runs the Gallery command by making the plug-in's module the current resource module and then
 * handing a disk library source, and a dialog bound to it, to RunGallery. Afterwards the previous
 * module is restored.
 */
#include "frame/command_table.h"
#include "gallery/disk_lib_source.h"
#include "gallery/gallery_commands.h"
#include "gallery/gallery_dialog.h"
#include "platform/ui/module_state.h"

namespace {

// The dialog comes from the plug-in's own resources for the command's run.
class PluginResourceScope {
public:
    PluginResourceScope() : previous_(ui::CurrentResourceModule()) {
        ui::SetCurrentResourceModule(PluginResourceModule);
    }
    ~PluginResourceScope() { ui::SetCurrentResourceModule(previous_); }
    PluginResourceScope(const PluginResourceScope &) = delete;
    PluginResourceScope &operator=(const PluginResourceScope &) = delete;

private:
    ui::ModuleHandle previous_;
};

}  // namespace

void GalleryCommand() {
    // Declared first so it is destroyed last: the dialog and source are torn down while the
    // plug-in's resources are still current.
    PluginResourceScope resources;
    DiskLibSource source;
    GalleryDialog dialog(source);
    RunGallery(dialog, source);
}
