/*
 * Shows the revision cloud's options dialog and returns the chosen arc length and style. The
 * constructor wires the clicks. Each radio button redraws the style preview, and clicking the
 * preview toggles the style and pushes it back to the radios. The pick button closes the dialog
 * with its own id. EditCloudOptions reopens the dialog after every pick, so the picked length is
 * shown in a fresh run.
 */
#include "revcloud/cloud_options_dialog.h"

#include <cstdio>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "gallery/slide_draw.h"

namespace {
const char kNormalSlide[] = "rev_norm";
const char kCalligraphySlide[] = "rev_clfy";
const char kLengthSlide[] = "rev_lgth";
}  // namespace

CloudOptionsDialog::CloudOptionsDialog() : Dialog(4007, HostMainWindow) {
    OnClicked(kCloudNormalRadio, [this] {
        UpdateData(true);
        ShowPreview(stylePreview, kNormalSlide);
    });
    OnClicked(kCloudCalligraphyRadio, [this] {
        UpdateData(true);
        ShowPreview(stylePreview, kCalligraphySlide);
    });
    OnClicked(kCloudStylePreview, [this] {
        UpdateData(true);
        // Any value other than 1 becomes 1, so the style always lands on 0 or 1.
        styleIndex = styleIndex == 1 ? 0 : 1;
        ShowStylePreview();
        UpdateData(false);  // the radio buttons follow
    });
    OnClicked(kCloudPickLength, [this] {
        UpdateData(true);
        // Reading the controls first keeps the typed length, which the pick prompt then shows as
        // its default.
        EndDialog(kCloudPickLength);
    });
}

void CloudOptionsDialog::DoDataExchange(ui::DataExchange &dx) {
    dx.Control(kCloudStylePreview, stylePreview);
    dx.Control(kCloudLengthPreview, lengthPreview);
    dx.Text(kCloudLengthEdit, lengthText);
    // styleIndex counts from the Normal radio: 0 for it, 1 for Calligraphy.
    dx.Radio(kCloudNormalRadio, styleIndex);
}

void CloudOptionsDialog::ShowPreview(ui::ColorSwatchButton &button, const char *slide) {
    // An unbound button or a missing off-screen bitmap skips the preview silently.
    if (!button.IsValid()) return;
    ui::Rect client = button.ClientRect();
    button.PrepareSwatchBitmap();
    if (!button.HasOffscreenBitmap()) return;
    DrawSlide(slide, button.OffscreenDc(), 0, SlideRect{client.left, client.top, client.right, client.bottom});
    button.Update();
    button.Invalidate();
}

void CloudOptionsDialog::ShowStylePreview() {
    ShowPreview(stylePreview, styleIndex == 0 ? kNormalSlide : kCalligraphySlide);
}

bool CloudOptionsDialog::OnInitDialog() {
    char text[SDS_MAX_STRING] = {};
    if (sds_rtos(length, -1, -1, text) == RTNORM) lengthText = text;
    // Any name but "Normal", in any letter case and including empty, selects Calligraphy.
    styleIndex = MbcsEqualNoCase(styleName, "Normal") ? 0 : 1;
    // the preview buttons are bound by the exchange that puts the values in
    ui::DataExchange bind(*this, false);
    bind.Control(kCloudStylePreview, stylePreview);
    bind.Control(kCloudLengthPreview, lengthPreview);
    ShowStylePreview();
    ShowPreview(lengthPreview, kLengthSlide);
    return Dialog::OnInitDialog();
}

int EditCloudOptions(double *length, std::string *style) {
    ResourceModuleGuard guard;
    CloudOptionsDialog dialog;
    for (;;) {
        // Reloaded each round, so a length picked last time appears when the dialog reopens.
        dialog.length = *length;
        dialog.styleName = *style;
        int result = dialog.DoModal();
        if (result == ui::kIdOk) {
            sds_real typed = 0;
            // an arc needs a length: a text that gives none keeps the old one
            if (sds_distof(dialog.lengthText.c_str(), -1, &typed) == RTNORM && typed > 0) *length = typed;
            *style = dialog.styleIndex == 0 ? "Normal" : "Calligraphy";
            return 1;
        }
        // Cancel returns 0, but a length picked in an earlier round is already stored.
        if (result != kCloudPickLength) return 0;
        char prompt[SDS_MAX_STRING + 64];
        std::snprintf(prompt, sizeof prompt, "\n指定圓弧長度 <%s>: ", dialog.lengthText.c_str());
        sds_real picked = 0;
        // A cancelled or non-positive distance keeps the old length, and the dialog reopens either
        // way.
        if (sds_getdist(nullptr, prompt, &picked) == RTNORM && picked > 0) *length = picked;
    }
}
