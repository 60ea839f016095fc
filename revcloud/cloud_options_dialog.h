// cloud_options_dialog.h - the revision cloud's options dialog (template
// 4007): the arc style with its preview, and the arc length, typed or picked
// in the drawing.
#pragma once

#include <string>

#include "platform/ui/color_swatch.h"
#include "platform/ui/dialog.h"

// Control ids of template 4007.
enum : int {
    kCloudNormalRadio = 4028,
    kCloudCalligraphyRadio = 4029,
    kCloudLengthEdit = 4031,
    kCloudPickLength = 4033,
    kCloudStylePreview = 4034,
    kCloudLengthPreview = 4035,
};

class CloudOptionsDialog : public ui::Dialog {
public:
    CloudOptionsDialog();

    ui::ColorSwatchButton stylePreview;
    ui::ColorSwatchButton lengthPreview;
    std::string lengthText;
    int styleIndex = 0;   // 0 Normal, 1 Calligraphy
    std::string styleName;
    double length = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange &dx) override;

private:
    // Draws a preview slide into the button's off-screen picture and shows it.
    void ShowPreview(ui::ColorSwatchButton &button, const char *slide);
    void ShowStylePreview();
};

// Runs the options dialog on the two settings until it is accepted (1) or
// cancelled (0). Pick (4033) asks for the length in the drawing and shows
// the dialog again with what is stored.
int EditCloudOptions(double *length, std::string *style);
