/*
 * Drives the Gallery dialog over a GallerySource, which holds the entries, the settings and the
 * preview cells. The dialog shows them as three category combos, a filtered list and a grid of
 * preview cells, one page at a time. settings.currentIndex is the one selection that the list row,
 * grid highlight, page edit and spinner are all drawn from, so each handler changes it first and
 * then repaints and calls UpdatePageControls. OnInitDialog must run before any painting, because
 * it captures the grid's device context and sets ready_; OnDestroy clears both. RunGallery shows
 * the modal dialog again and again until OK, Cancel or a gallery-ending button.
 */
#include "gallery/gallery_dialog.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "frame/mbcs.h"
#include "frame/utilities.h"
#include "platform/file_system.h"
#include "platform/ui/common.h"
#include "platform/ui/module_state.h"
#include "platform/ui/resources.h"

namespace {

// Fill colour of the grid background and of cells past the last entry.
const ui::Colour kGridGrey = 0xC0C0C0;
// Colour a cell is cleared to when its preview file is missing or cannot be shown.
const ui::Colour kMissingPreview = 0;
// Command button ids in the top-to-bottom order LayOutButtons stacks them; the first two also give
// the template's spacing.
const int kCommandButtons[7] = {1013, 1014, 1010, 1015, 1036, 1006, 1016};
// One combo per level, indexed in SplitCategoryKey's order: minor, middle, major.
const int kLevelCombos[3] = {kGalleryMinor, kGalleryMiddle, kGalleryMajor};
const int kLevelLabels[3] = {1067, 1068, 1069};
const int kLevelLabelStrings[3] = {20250, 20251, 20249};
// Menu item ids are kMenuBase plus the entry's index, so they never collide with the zero that
// Track returns when nothing is chosen.
const int kMenuBase = 200;

bool IsCommandButton(int id) {
    for (int b : kCommandButtons)
        if (b == id) return true;
    return false;
}

SlideRect ToSlideRect(const ui::Rect &r) { return {r.left, r.top, r.right, r.bottom}; }

// Compares the last bytes of text with tail, ignoring case; for example "A.SLD" ends with ".sld".
bool EndsWithNoCase(const std::string &text, const char *tail) {
    std::size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && MbcsEqualNoCase(text.substr(text.size() - n), tail);
}

}  // namespace

// Registers itself on the source so that Initialise and the menu actions can reach SetGrid and
// RepaintGrid; the constructor only wires handlers.
GalleryDialog::GalleryDialog(GallerySource &source) : Dialog(kGalleryTemplate, HostMainWindow), source_(source) {
    source_.dialog = this;
    for (int level = 0; level < 3; ++level) {
        int combo = kLevelCombos[level];
        // Each combo's handler captures its own level so CategoryChanged knows which part of the
        // key to replace.
        OnSelectionChanged(combo, [this, combo, level] { CategoryChanged(combo, level); });
    }
    OnSelectionChanged(kGalleryList, [this] { SelectEntry(); });
    OnDoubleClicked(kGalleryList, [this] { OnOK(); });
    // The spinner counts pages from 1 and GoToPage from 0.
    On(ui::Event::kSpinChanged, kGallerySpinner, [this](const ui::EventInfo &e) { GoToPage(e.value - 1); });
    OnEditChanged(kGalleryPage, [this] {
        // Set while UpdatePageControls writes the edit itself, so that write is not taken as
        // typing.
        if (updating_) return;
        std::string text = Item(kGalleryPage).Text();
        char *end = nullptr;
        long page = std::strtol(text.c_str(), &end, 10);
        // Only whole decimal text within 1..PageCount is taken: with 5 pages, "3" goes to page
        // index 2, while "0", "6" or "3x" are ignored.
        if (end != text.c_str() && *end == '\0' && page > 0 && page <= PageCount()) GoToPage(int(page) - 1);
    });
    On(ui::Event::kLeftButtonDown, kGalleryGrid, [this](const ui::EventInfo &e) { SelectCell(CellAt(e.point)); });
    On(ui::Event::kLeftButtonDoubleClick, kGalleryGrid, [this](const ui::EventInfo &e) {
        int cell = CellAt(e.point);
        // A double-click on an empty cell past the last entry does not end the dialog.
        if (cell >= 0 && CurrentPage() * PageSize() + cell < source_.Count()) OnOK();
    });
    On(ui::Event::kContextMenu, kGalleryGrid, [this](const ui::EventInfo &e) { ShowMenu(e.point); });
    for (int id : kCommandButtons)
        OnClicked(id, [this, id] {
            if (const ButtonDescriptor *b = FindButton(id)) ButtonClicked(*b);
        });
    // Also gives tooltips for ids 1 and 2, which have descriptors from the source but are not
    // stacked as command buttons.
    for (int id : {1013, 1014, 1010, 1015, 1036, 1006, 1016, 1, 2})
        On(ui::Event::kMouseOver, id, [this, id](const ui::EventInfo &) {
            if (const ButtonDescriptor *b = FindButton(id)) Item(kGalleryToolTip).SetText(b->toolTip, b->toolTipCodePage);
        });
}

GalleryDialog::~GalleryDialog() {
    // Clears the source's pointer only if no other dialog has taken it since.
    if (source_.dialog == this) source_.dialog = nullptr;
}

// Linear search; null when the source gave no descriptor for the id.
const ButtonDescriptor *GalleryDialog::FindButton(int id) const {
    for (const ButtonDescriptor &b : buttons_)
        if (b.id == id) return &b;
    return nullptr;
}

// ---- opening ---------------------------------------------------------------------

bool GalleryDialog::OnInitDialog() {
    // The grid's device context and client rectangle are captured once here and used by every
    // paint until OnDestroy.
    ui::Window grid = Item(kGalleryGrid);
    gridDc_ = ui::DeviceContext::ForWindow(grid.Handle());
    gridClient_ = grid.ClientRect();
    shownPage_ = -1;
    // Must be set before Initialise, whose SetGrid call paints only when ready_ is true.
    ready_ = true;
    source_.Initialise();
    // Taken after Initialise, so the descriptors reflect the source's initialised state.
    buttons_ = source_.Buttons();
    for (const ButtonDescriptor &b : buttons_) {
        ui::Window button = Item(b.id);
        if (!b.caption.empty()) button.SetText(b.caption, b.captionCodePage);
        if (b.state == kButtonDisabled) button.Enable(false);
        if (b.state == kButtonHidden) button.Show(false);
    }
    // Runs after hidden states are applied so the shown buttons close up.
    LayOutButtons();
    Refresh();
    return true;
}

void GalleryDialog::OnDestroy() {
    ready_ = false;
    // Releases the captured context; the paint methods check IsValid and do nothing afterwards.
    gridDc_ = ui::DeviceContext();
    Dialog::OnDestroy();
}

// The shown command buttons close up from the top of the button column, at
// the template's spacing.
void GalleryDialog::LayOutButtons() {
    ui::Rect first = Item(kCommandButtons[0]).RectInParent();
    // The spacing is the gap between the first two buttons' tops. If that gap is no larger than
    // one button, height plus 4 is used instead: with top 10 and height 20, a second button at 40
    // gives a step of 30, and one at 25 gives 24.
    int step = Item(kCommandButtons[1]).RectInParent().top - first.top;
    if (step <= first.Height()) step = first.Height() + 4;
    int top = first.top;
    for (int id : kCommandButtons) {
        const ButtonDescriptor *b = FindButton(id);
        // Only hidden descriptors are skipped; a button without a descriptor still takes a slot.
        if (b && b->state == kButtonHidden) continue;
        ui::Window button = Item(id);
        ui::Rect r = button.RectInParent();
        // Moves a button only when it is not already at its slot, keeping its left edge and size.
        if (r.top != top) button.Move({r.left, top, r.left + r.Width(), top + r.Height()});
        top += step;
    }
}

void GalleryDialog::Refresh() {
    ui::WaitCursor wait;
    // Clamped first because every later step reads currentIndex.
    source_.ClampCurrentIndex();
    FillCombos();
    FillList();
    PaintCells();
    int current = source_.settings.currentIndex;
    // The highlighted cell is the current index minus the page's first entry; -1 means no
    // highlight.
    MoveHighlight(-1, current < 0 ? -1 : current - CurrentPage() * PageSize());
    SetText(source_.WindowTitle(), ui::kCodePageGbk);
    UpdatePageControls();
}

void GalleryDialog::FillCombos() {
    std::string part[3];
    SplitCategoryKey(source_.CurrentGroup(), &part[0], &part[1], &part[2]);
    for (int level = 0; level < 3; ++level) {
        ui::Window combo = Item(kLevelCombos[level]);
        combo.ResetContent();
        int selected = 0;
        for (const std::string &text : source_.categories[level]) {
            int row = combo.AddString(text);
            // Selects the row whose text matches this level of the current group, ignoring case;
            // otherwise row 0.
            if (!part[level].empty() && MbcsEqualNoCase(text, part[level])) selected = row;
        }
        combo.SetCurrentSelection(selected);
        Item(kLevelLabels[level]).SetText(ui::ResourceString(ui::CurrentResourceModule(), kLevelLabelStrings[level]));
    }
}

void GalleryDialog::FillList() {
    ui::Window list = Item(kGalleryList);
    list.ResetContent();
    listRows_.clear();
    std::string group = source_.CurrentGroup();
    int selected = -1;
    for (int i = 0; i < source_.Count(); ++i) {
        const GalleryItem &item = source_.items[std::size_t(i)];
        // The list shows only the entries whose key matches the group, and listRows_ maps each row
        // back to its index in items.
        if (!MatchCategory(item.key, group)) continue;
        // Stays -1 when the current entry is filtered out of the list.
        if (i == source_.settings.currentIndex) selected = int(listRows_.size());
        list.AddString(item.fileName);
        listRows_.push_back(i);
    }
    list.SetCurrentSelection(selected);
}

// ---- the grid --------------------------------------------------------------------

int GalleryDialog::PageSize() const { return source_.settings.rows * source_.settings.columns; }

int GalleryDialog::PageCount() const {
    int n = PageSize(), count = source_.Count();
    // Ceiling division: 7 entries with 6 cells per page give 2 pages. The result is 0 when there
    // are no entries or the grid has no cells.
    return count <= 0 || n <= 0 ? 0 : (count - 1) / n + 1;
}

int GalleryDialog::CurrentPage() const {
    int n = PageSize(), i = source_.settings.currentIndex;
    if (n <= 0 || i < 0) return 0;
    // An index past the end counts as being on the last page.
    if (i >= source_.Count()) return PageCount() > 0 ? PageCount() - 1 : 0;
    return i / n;
}

ui::Rect GalleryDialog::CellRect(int cell) const {
    int rows = source_.settings.rows, cols = source_.settings.columns;
    ui::Rect area = gridClient_;
    // Cells share the client area less a 2-pixel border.
    area.Inflate(-2, -2);
    int w = area.Width(), h = area.Height();
    int row = cell / cols, col = cell % cols;
    ui::Rect r;
    // Left and top edges are scaled in double so rounding does not pile up: a 200-pixel width over
    // 3 columns puts columns at 0, 66 and 133. Each cell is then w / cols wide and shrunk by 2
    // pixels for a gap.
    r.left = area.left + int(double(col) * w / cols);
    r.top = area.top + int(double(row) * h / rows);
    r.right = r.left + w / cols;
    r.bottom = r.top + h / rows;
    r.Inflate(-2, -2);
    return r;
}

int GalleryDialog::CellAt(ui::Point dialogPoint) const {
    ui::Rect frame = Item(kGalleryGrid).RectInParent();
    // Turns a dialog point into grid coordinates by subtracting the frame's position in the
    // dialog; -1 is returned when no cell holds the point.
    ui::Point p{dialogPoint.x - frame.left, dialogPoint.y - frame.top};
    for (int k = 0; k < PageSize(); ++k)
        if (CellRect(k).Contains(p)) return k;
    return -1;
}

void GalleryDialog::SetGrid(int rows, int columns) {
    // A side outside 1..4 falls back to 3 rows or 2 columns, the same defaults Settings uses.
    if (rows < 1 || rows > 4) rows = 3;
    if (columns < 1 || columns > 4) columns = 2;
    source_.settings.rows = rows;
    source_.settings.columns = columns;
    auto &cells = source_.cells;
    while (int(cells.size()) < rows * columns) cells.push_back(std::make_unique<PreviewCell>());
    while (int(cells.size()) > rows * columns) cells.pop_back();
    // Before the dialog is ready, only the settings and cells change; Refresh paints them later.
    if (!ready_ || !gridDc_.IsValid()) return;
    ui::Rect inside = gridClient_;
    inside.Inflate(-1, -1);
    // Wipes the whole grid, since the old layout's cells may lie outside the new ones.
    gridDc_.FillSolidRect(inside, kGridGrey);
    PaintCells();
    UpdatePageControls();
    int current = source_.settings.currentIndex;
    MoveHighlight(-1, current < 0 ? -1 : current - CurrentPage() * PageSize());
}

void GalleryDialog::RepaintGrid() {
    if (!ready_) return;
    PaintCells();
    int current = source_.settings.currentIndex;
    MoveHighlight(-1, current < 0 ? -1 : current - CurrentPage() * PageSize());
}

// Only the cells of the current page are drawn.
void GalleryDialog::PaintCells() {
    if (!ready_ || !gridDc_.IsValid()) return;
    int n = PageSize(), page = CurrentPage();
    ui::Colour background = source_.PreviewBackground();
    // Bounded by both the page size and the number of cells that exist.
    for (int k = 0; k < n && k < int(source_.cells.size()); ++k) {
        PreviewCell &cell = *source_.cells[std::size_t(k)];
        cell.CreateCell(&gridDc_, ToSlideRect(CellRect(k)), background);
        // Cell k of page p shows entry p * n + k.
        int entry = page * n + k;
        if (entry >= source_.Count()) {
            cell.ClearCell(kGridGrey);
            continue;
        }
        std::string path = source_.PreviewPath(entry);
        std::error_code ec;
        // The error_code overload of file_size reports a missing file through ec instead of
        // throwing.
        std::uintmax_t size = path.empty() ? 0 : std::filesystem::file_size(FileSystemPath(path), ec);
        if (path.empty() || ec) {
            cell.ClearCell(kMissingPreview);
        } else if (size == 0) {
            cell.RefreshCell();  // an empty preview: the background only
        } else if (source_.PreviewsInLibraries()) {
            cell.ShowLibraryItem(path.c_str());
        } else if (EndsWithNoCase(path, ".sld")) {
            cell.ShowSlide(path.c_str());
        } else if (!cell.ShowImage(path.c_str())) {
            cell.ClearCell(kMissingPreview);
        }
    }
    // Lets SelectEntry tell whether the cells already show the page it needs.
    shownPage_ = page;
}

void GalleryDialog::DrawCellFrame(int cell, ui::Colour colour) {
    // Out-of-range cells, including -1, draw nothing.
    if (cell < 0 || cell >= PageSize() || !gridDc_.IsValid()) return;
    ui::Rect r = CellRect(cell);
    ui::Pen pen = ui::CreatePen(ui::PenStyle::kSolid, 1, colour);
    ui::Pen oldPen = gridDc_.SelectPen(pen);
    // The null brush keeps the four nested rectangles from filling the preview; together they form
    // a 4-pixel frame.
    ui::Brush oldBrush = gridDc_.SelectBrush(ui::StockNullBrush());
    for (int i = 0; i < 4; ++i) gridDc_.Rectangle(r.left + i, r.top + i, r.right - i, r.bottom - i);
    gridDc_.SelectBrush(oldBrush);
    gridDc_.SelectPen(oldPen);
    // Deleted only after the old pen has been selected back in.
    ui::DeleteObject(pen);
}

void GalleryDialog::MoveHighlight(int oldCell, int newCell) {
    ui::Colour background = source_.PreviewBackground();
    // Erases the old frame by drawing it in the background colour. The new frame takes the
    // colour's complement, so 0x202020 gives 0xDFDFDF, except that a zero background uses
    // 0x0000FF.
    DrawCellFrame(oldCell, background);
    DrawCellFrame(newCell, background == 0 ? ui::Colour(0x0000FF) : ui::Colour(0xFFFFFF - background));
}

void GalleryDialog::OnPaint() {
    if (!ready_ || !gridDc_.IsValid()) return;
    ui::Rect inside = gridClient_;
    inside.Inflate(-1, -1);
    gridDc_.FillSolidRect(inside, kGridGrey);
    // Asks each cell to refresh instead of loading preview files again as PaintCells does.
    for (int k = 0; k < PageSize() && k < int(source_.cells.size()); ++k) source_.cells[std::size_t(k)]->RefreshCell();
    int current = source_.settings.currentIndex;
    MoveHighlight(-1, current < 0 ? -1 : current - CurrentPage() * PageSize());
}

// ---- selection and pages -------------------------------------------------------

void GalleryDialog::UpdatePageControls() {
    int pages = PageCount();
    ui::Window spinner = Item(kGallerySpinner);
    // The range is at least 1..1, even when there are no pages.
    spinner.SetRange(1, pages > 0 ? pages : 1);
    spinner.SetPosition(CurrentPage() + 1);
    Item(kGalleryPageCount).SetText(std::to_string(pages));
    std::string page = pages > 0 ? std::to_string(CurrentPage() + 1) : "0";
    ui::Window edit = Item(kGalleryPage);
    // Writes the edit only when its text differs, with updating_ set so the edit-changed handler
    // ignores the write.
    if (edit.Text() != page) {
        updating_ = true;
        edit.SetText(page);
        updating_ = false;
    }
    Item(kGalleryDescription).SetText(source_.CurrentDescription());
    EnableButtons();
}

void GalleryDialog::EnableButtons() {
    for (const ButtonDescriptor &b : buttons_)
        if (b.state != kButtonHidden) Item(b.id).Enable(source_.IsButtonEnabled(b));
}

void GalleryDialog::SelectCell(int cell) {
    if (cell < 0) return;
    int n = PageSize(), page = CurrentPage();
    int entry = page * n + cell, current = source_.settings.currentIndex;
    // Empty cells and the already-current entry change nothing.
    if (entry >= source_.Count() || entry == current) return;
    // The old cell is on the same page, since page comes from the current index before it changes.
    int oldCell = current < 0 ? -1 : current - page * n;
    source_.settings.currentIndex = entry;
    MoveHighlight(oldCell, cell);
    for (std::size_t row = 0; row < listRows_.size(); ++row)
        if (listRows_[row] == entry) Item(kGalleryList).SetCurrentSelection(int(row));
    UpdatePageControls();
}

void GalleryDialog::SelectEntry() {
    int row = Item(kGalleryList).CurrentSelection();
    if (row < 0 || row >= int(listRows_.size())) return;
    int n = PageSize(), oldPage = CurrentPage(), current = source_.settings.currentIndex;
    // The old cell is computed before currentIndex changes, so its frame can be erased.
    int oldCell = current < 0 ? -1 : current - oldPage * n;
    source_.settings.currentIndex = listRows_[std::size_t(row)];
    int page = CurrentPage(), cell = source_.settings.currentIndex - page * n;
    // The whole page is repainted when the entry lies on another page or the cells show a
    // different page; shownPage_ is -1 before the first paint.
    if (page != oldPage || shownPage_ != page) {
        ui::WaitCursor wait;
        PaintCells();
        MoveHighlight(-1, cell);
    } else {
        MoveHighlight(oldCell, cell);
    }
    UpdatePageControls();
}

void GalleryDialog::GoToPage(int page) {
    // Ignores out-of-range pages and the page already shown.
    if (page < 0 || page >= PageCount() || page == CurrentPage()) return;
    int n = PageSize(), current = source_.settings.currentIndex;
    // Keeps the same cell position: with 6 cells, index 8 (cell 2 of page 1) moving to page 3
    // gives entry 20. With only 19 entries, it is clamped to 18.
    int offset = current < 0 ? 0 : current - CurrentPage() * n;
    int entry = page * n + offset;
    if (entry >= source_.Count()) entry = source_.Count() - 1;
    source_.settings.currentIndex = entry;
    for (std::size_t row = 0; row < listRows_.size(); ++row)
        if (listRows_[row] == entry) Item(kGalleryList).SetCurrentSelection(int(row));
    PaintCells();
    MoveHighlight(-1, entry - CurrentPage() * n);
    UpdatePageControls();
}

void GalleryDialog::CategoryChanged(int comboId, int level) {
    std::string text = Item(comboId).Text();
    // "<ALL...>" stands for every category at its level
    if (text == kAllCategories) text.clear();
    std::string part[3];
    SplitCategoryKey(source_.CurrentGroup(), &part[0], &part[1], &part[2]);
    // Reselecting the same level value reloads nothing.
    if (part[level] == text) return;
    part[level] = text;
    std::string group = MakeCategoryKey(part[0], part[1], part[2]);
    // An all-empty key is stored as "", which CurrentGroup also reports for no group.
    source_.SetCurrentGroup(IsEmptyCategoryKey(group) ? "" : group);
    source_.LoadEntries();
    // Refresh's clamp turns this into -1 when the category has no entries.
    source_.settings.currentIndex = 0;  // the new category from its first entry
    Refresh();
}

// ---- the menu and the buttons --------------------------------------------------

void GalleryDialog::ShowMenu(ui::Point screen) {
    std::vector<PopupMenuEntry> entries = source_.MenuEntries();
    ui::PopupMenu menu;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // An empty text or "-" becomes a separator, and its entry is never matched below.
        if (entries[i].text.empty() || entries[i].text == "-")
            menu.AppendSeparator();
        else
            menu.AppendItem(kMenuBase + int(i), entries[i].text);
    }
    int chosen = menu.Track(Handle(), screen);
    // Zero means the menu was dismissed.
    if (chosen == 0) return;
    std::string text = menu.ItemText(chosen);
    // The chosen item is matched back by its text, ignoring case, so with duplicate texts the
    // first entry that has an action runs.
    for (const PopupMenuEntry &e : entries)
        if (e.action && MbcsEqualNoCase(e.text, text)) {
            e.action(source_);
            return;
        }
}

void GalleryDialog::ButtonClicked(const ButtonDescriptor &button) {
    // An ending button saves the settings and ends the dialog with its own id for RunGallery to
    // handle; any other button runs its handler while the dialog stays open.
    if (button.flags & kButtonEndsDialog) {
        source_.Settings(true);
        EndDialog(button.id);
        return;
    }
    source_.ButtonHandler(button.id);
}

void GalleryDialog::OnOK() {
    // Without a current entry, OK keeps the dialog open.
    if (!source_.HasCurrentEntry()) return;  // nothing to insert
    EndDialog(ui::kIdOk);
}

void RunGallery(GalleryDialog &dialog, GallerySource &source) {
    // Loops because command buttons that end the dialog run their handler here, outside it. The
    // dialog is then shown again unless the button ends the Gallery.
    for (;;) {
        int result = dialog.DoModal();
        if (result == ui::kIdOk) {
            source.UseCurrentEntry();
            return;
        }
        // A negative result from DoModal is treated like Cancel.
        if (result == ui::kIdCancel || result < 0) {  // a dialog that cannot be shown ends too
            source.Cancel();
            return;
        }
        // A result that is none of these shows the dialog again without running anything.
        if (IsCommandButton(result)) {
            source.ButtonHandler(result);
            const ButtonDescriptor *b = nullptr;
            // The last descriptor with the id wins.
            for (const ButtonDescriptor &d : dialog.Buttons())
                if (d.id == result) b = &d;
            if (b && (b->flags & kButtonEndsGallery)) return;
        }
    }
}
