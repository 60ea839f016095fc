// gallery_dialog.h - the Gallery dialog (template 121): three category combo
// boxes, the list of entries, a grid of preview cells shown page by page,
// the page controls, the source's command buttons and the right-click menu.
#pragma once

#include <string>
#include <vector>

#include "gallery/gallery_source.h"
#include "platform/ui/dialog.h"

enum : int {
    kGalleryTemplate = 121,
    kGalleryList = 1002,
    kGalleryPageCount = 1003,
    kGalleryPage = 1004,
    kGallerySpinner = 1005,
    kGalleryGrid = 1009,
    kGalleryMinor = 1026,
    kGalleryDescription = 1027,
    kGalleryMiddle = 1028,
    kGalleryMajor = 1029,
    kGalleryToolTip = 1033,
};

class GalleryDialog : public ui::Dialog {
public:
    explicit GalleryDialog(GallerySource &source);
    ~GalleryDialog() override;

    // rows x columns cells; keeps the current entry and shows its page.
    void SetGrid(int rows, int columns);
    // Paints every cell of the current page again.
    void RepaintGrid();
    int PageSize() const;
    int PageCount() const;
    int CurrentPage() const;
    // The cell's rectangle in the grid frame's client coordinates.
    ui::Rect CellRect(int cell) const;
    // The button descriptors the dialog was set up with.
    const std::vector<ButtonDescriptor> &Buttons() const { return buttons_; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnPaint() override;
    void OnDestroy() override;

private:
    void Refresh();
    void FillCombos();
    void FillList();
    void UpdatePageControls();
    void EnableButtons();
    void LayOutButtons();
    void PaintCells();
    void MoveHighlight(int oldCell, int newCell);
    void DrawCellFrame(int cell, ui::Colour colour);
    int CellAt(ui::Point dialogPoint) const;
    void SelectCell(int cell);
    void SelectEntry();
    void GoToPage(int page);
    void CategoryChanged(int comboId, int level);
    void ShowMenu(ui::Point screen);
    void ButtonClicked(const ButtonDescriptor &button);
    const ButtonDescriptor *FindButton(int id) const;

    GallerySource &source_;
    std::vector<ButtonDescriptor> buttons_;
    std::vector<int> listRows_;  // list box row -> entry
    ui::DeviceContext gridDc_;
    ui::Rect gridClient_;
    int shownPage_ = -1;         // the page the cells show
    bool ready_ = false;
    bool updating_ = false;      // the page edit is being set, not typed in
};

// Shows the dialog until a result ends the Gallery: OK inserts the current
// entry, Close cancels, a command button runs the source's handler.
void RunGallery(GalleryDialog &dialog, GallerySource &source);
