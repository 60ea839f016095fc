#include "console/progress.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "database/file_names.h"
#include "dxf/dxf_reader.h"
#include "dxf/dxf_writer.h"
#include "dxf/save_in_progress.h"

#if defined(_WIN32)
#include <io.h>
#define TORVEL_ISATTY(fd) _isatty(fd)
#else
#include <unistd.h>
#define TORVEL_ISATTY(fd) isatty(fd)
#endif

namespace torvel {

bool StderrIsTerminal() { return TORVEL_ISATTY(2) != 0; }
bool StdinIsTerminal() { return TORVEL_ISATTY(0) != 0; }

std::string ByteCount(uint64_t bytes) {
    char b[32];
    if (bytes >= (uint64_t(1) << 20)) std::snprintf(b, sizeof b, "%.1f MB", double(bytes) / (1 << 20));
    else if (bytes >= 1024) std::snprintf(b, sizeof b, "%.0f KB", double(bytes) / 1024);
    else std::snprintf(b, sizeof b, "%u bytes", unsigned(bytes));
    return b;
}

ProgressBar::ProgressBar(std::string label, bool terminal, std::FILE *out, std::chrono::milliseconds delay)
    : label_(std::move(label)), terminal_(terminal), out_(out), start_(std::chrono::steady_clock::now()),
      last_(start_), delay_(delay) {}

ProgressBar::~ProgressBar() {
    if (shown_) {
        std::fprintf(out_, "\r\x1b[K");
        std::fflush(out_);
    }
}

void ProgressBar::Show(double fraction, const std::string &detail) {
    if (!terminal_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - start_ < delay_) return;
    // redrawn ten times a second at most
    if (shown_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    shown_ = true;
    const int width = 30;
    std::string bar;
    if (fraction >= 0) {
        int filled = int(std::min(1.0, fraction) * width + 0.5);
        bar = "[" + std::string(size_t(filled), '#') + std::string(size_t(width - filled), '.') + "] " +
              std::to_string(int(std::min(1.0, fraction) * 100)) + "%";
    }
    std::fprintf(out_, "\r\x1b[K%s %s %s", label_.c_str(), bar.c_str(), detail.c_str());
    std::fflush(out_);
}

namespace {

// Bytes an object takes in the file last loaded: what a save of about the
// same drawing is expected to write.
double bytesPerObject = 150;

// Counts the bytes read through it and the objects begun (group 0 lines)
// in an ASCII drawing, and draws the bar.
class CountingBuffer : public std::streambuf {
public:
    CountingBuffer(std::streambuf *source, uint64_t total, ProgressBar *bar)
        : source_(source), total_(total), bar_(bar) {}
    uint64_t objects = 0;

protected:
    int_type underflow() override {
        std::streamsize n = source_->sgetn(chunk_, sizeof chunk_);
        if (n <= 0) return traits_type::eof();
        bytes_ += uint64_t(n);
        CountObjects(size_t(n));
        setg(chunk_, chunk_, chunk_ + n);
        bar_->Show(total_ ? double(bytes_) / double(total_) : -1.0,
                   ByteCount(bytes_) + " of " + ByteCount(total_) + ", " + std::to_string(objects) + " objects");
        return traits_type::to_int_type(chunk_[0]);
    }

private:
    // Group codes and values take turns line by line; an object begins at
    // a code line that holds 0 (spaces around it allowed).
    void CountObjects(size_t n) {
        for (size_t i = 0; i < n; ++i) {
            char c = chunk_[i];
            if (c == '\n') {
                if (codeLine_ && line_ == Zero) ++objects;
                codeLine_ = !codeLine_;
                line_ = Blank;
            } else if (c == ' ' || c == '\r' || c == '\t') {
                continue;
            } else {
                line_ = c == '0' && line_ == Blank ? Zero : Other;
            }
        }
    }
    std::streambuf *source_;
    uint64_t total_, bytes_ = 0;
    ProgressBar *bar_;
    char chunk_[1 << 16];
    enum { Blank, Zero, Other } line_ = Blank;
    bool codeLine_ = true;
};

}  // namespace

std::unique_ptr<Database> LoadDrawingWithProgress(const std::string &path, std::string *error,
                                                  std::vector<std::string> *warnings) {
    std::ifstream in(FsPath(path), std::ios::binary);
    if (!in) {
        if (error) *error = "the file cannot be read";
        return nullptr;
    }
    std::error_code ec;
    uint64_t size = std::filesystem::file_size(FsPath(path), ec);
    if (ec) size = 0;
    auto db = std::make_unique<Database>();
    const bool terminal = StderrIsTerminal();
    ProgressBar bar("loading " + path, terminal);
    CountingBuffer counting(in.rdbuf(), size, &bar);
    std::istream counted(&counting);
    // with no bar to feed, the reader takes the file without the counting pass
    if (!ReadDxf(terminal ? counted : in, *db, error, warnings)) return nullptr;
    if (size > 0 && db->ObjectCount() > 0) bytesPerObject = double(size) / double(db->ObjectCount());
    return db;
}

bool SaveDrawingWithProgress(const Database &db, const std::string &path, std::string *error) {
    if (!StderrIsTerminal()) return SaveDxfFile(db, path, error);
    // the writer works on; the bar follows the size of the file it writes
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread writer([&] {
        ok = SaveDxfFile(db, path, error);
        done = true;
    });
    ProgressBar bar("saving " + path, true);
    std::string aside = SaveAsidePath(path);
    uint64_t objects = db.ObjectCount();
    uint64_t expected = std::max<uint64_t>(1, uint64_t(double(objects) * bytesPerObject));
    while (!done) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::error_code ec;
        uint64_t written = std::filesystem::file_size(FsPath(aside), ec);
        if (ec) continue;
        // the file read may have been written more tersely than this writer
        // writes: the expectation grows rather than the bar standing still
        if (double(written) > 0.9 * double(expected)) expected = uint64_t(double(written) * 1.5);
        bar.Show(std::min(0.99, double(written) / double(expected)),
                 ByteCount(written) + " written, " + std::to_string(objects) + " objects");
    }
    writer.join();
    return ok;
}

}  // namespace torvel
