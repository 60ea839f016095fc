/*
 * Runs one script over many drawings by starting this program again for each drawing, with at most
 * `jobs` running at a time, and polls the children until all have ended. RunBatch checks its
 * options and gives each drawing a Job with a unique output path and a log beside it. It then
 * loops: it starts waiting jobs, sleeps, collects ended or timed-out jobs through Finish, and
 * updates the progress bar. A job moves from Waiting to Running to Saved or Failed, or straight to
 * Failed when it cannot start; the table and the exit status come from these final states.
 */
#include "console/batch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

#include "console/child_process.h"
#include "console/progress.h"

namespace torvel {

namespace fs = std::filesystem;

namespace {

// One drawing's run. `state` decides whether the launch loop starts it and whether the poll loop
// checks `child`.
struct Job {
    std::string drawing;   // as given
    std::string output;    // the copy in the output folder, worked on and saved
    std::string log;       // what the run printed
    std::unique_ptr<ChildProcess> child;
    std::chrono::steady_clock::time_point started;
    enum State { Waiting, Running, Saved, Failed } state = Waiting;
    std::string message;
};

// The last line the run wrote about a problem ("torvel: ..."), else its
// last line.
std::string LastProblem(const std::string &logPath) {
    std::ifstream in(logPath, std::ios::binary);
    std::string line, last, problem;
    while (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        last = line;
        // The prefix "torvel: " is 8 characters, so substr(8) keeps only the message. A later such
        // line replaces an earlier one.
        if (line.rfind("torvel: ", 0) == 0) problem = line.substr(8);
    }
    std::string m = problem.empty() ? last : problem;
    // Messages longer than 200 characters are cut to 200 and end with "...".
    if (m.size() > 200) m = m.substr(0, 200) + "...";
    return m;
}

// Output names: the drawing's file name, made unique within the folder.
std::string OutputName(const std::string &drawing, std::set<std::string> *taken) {
    fs::path p(drawing);
    std::string stem = p.stem().string(), ext = p.extension().string();
    if (ext.empty()) ext = ".dxf";
    std::string name = stem + ext;
    // A name already taken gets -2, -3, ... before the extension: "plans/a.dxf" then "old/a.dxf"
    // give "a.dxf" and "a-2.dxf". A drawing with no extension, such as "notes", becomes
    // "notes.dxf".
    for (int n = 2; taken->count(name); ++n) name = stem + "-" + std::to_string(n) + ext;
    taken->insert(name);
    return name;
}

void Finish(Job &job, int exitCode, int signal) {
    std::error_code ec;
    // A signal (on Windows, the exception code) takes precedence over the exit status. With a
    // nonzero status, the log's last problem line becomes the message, and the status number is
    // used when the log has none.
    if (signal) {
        job.state = Job::Failed;
        job.message = "crashed (signal " + std::to_string(signal) + ")";
    } else if (exitCode != 0) {
        job.state = Job::Failed;
        job.message = LastProblem(job.log);
        if (job.message.empty()) job.message = "failed with status " + std::to_string(exitCode);
    } else {
        job.state = Job::Saved;
        job.message = job.output;
    }
    // a failed run leaves no drawing that could pass for a result
    if (job.state == Job::Failed) fs::remove(job.output, ec);
}

}  // namespace

int RunBatch(const BatchOptions &o) {
    if (o.drawings.empty()) {
        std::fprintf(stderr, "torvel: --batch needs at least one drawing\n");
        return 2;
    }
    std::error_code ec;
    if (!fs::is_regular_file(o.script, ec)) {
        std::fprintf(stderr, "torvel: cannot read the script %s\n", o.script.c_str());
        return 2;
    }
    fs::create_directories(o.outDir, ec);
    if (!fs::is_directory(o.outDir, ec)) {
        std::fprintf(stderr, "torvel: cannot make the output folder %s\n", o.outDir.c_str());
        return 2;
    }
    std::string script = fs::absolute(o.script, ec).string();
    // hardware_concurrency() may report 0, so at least one job runs.
    int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));

    std::vector<Job> all(o.drawings.size());
    std::set<std::string> taken;
    for (size_t i = 0; i < o.drawings.size(); ++i) {
        Job &job = all[i];
        job.drawing = o.drawings[i];
        std::string name = OutputName(job.drawing, &taken);
        job.output = (fs::path(o.outDir) / name).string();
        job.log = job.output + ".log";
        // A drawing whose output path is the drawing itself is failed before any run. Finish is
        // never called for it, so the file is not removed.
        if (fs::exists(job.output, ec) && fs::equivalent(job.output, job.drawing, ec)) {
            job.state = Job::Failed;
            job.message = "the output folder holds the drawing itself; it is left alone";
            continue;
        }
    }

    auto bar = std::make_unique<ProgressBar>("batch", StderrIsTerminal(), stderr, std::chrono::milliseconds(0));
    size_t next = 0, running = 0;
    auto counts = [&](Job::State s) {
        return size_t(std::count_if(all.begin(), all.end(), [s](const Job &j) { return j.state == s; }));
    };
    for (;;) {
        // Starts jobs until `jobs` are running or all have been dispatched. Jobs that have already
        // failed are passed over without taking a slot, and a start that fails frees its slot at
        // once.
        while (running < size_t(jobs) && next < all.size()) {
            Job &job = all[next++];
            if (job.state != Job::Waiting) continue;
            // the run reads the original and saves (a SAVE in the script
            // too) only to the output
            std::vector<std::string> argv = {o.self, "--script", script, "--out", job.output, "--save-path",
                                             job.output};
            argv.insert(argv.end(), o.passOn.begin(), o.passOn.end());
            // The drawing comes last, after the options passed on to every run.
            argv.push_back(job.drawing);
            job.child = std::make_unique<ChildProcess>();
            std::string error;
            if (!job.child->Start(argv, job.log, &error)) {
                job.state = Job::Failed;
                job.message = error;
                fs::remove(job.output, ec);
                continue;
            }
            job.state = Job::Running;
            job.started = std::chrono::steady_clock::now();
            ++running;
        }
        // Ends once every job has been dispatched and none is still running; otherwise the
        // children are polled every 20 ms.
        if (running == 0 && next >= all.size()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (Job &job : all) {
            if (job.state != Job::Running) continue;
            int code = 0, signal = 0;
            // The job leaves Running here, so Ended is not asked about it again.
            if (job.child->Ended(&code, &signal)) {
                Finish(job, code, signal);
                --running;
                continue;
            }
            double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - job.started).count();
            // A timeout of 0 means no limit. Kill also waits for the child to end before its
            // output is removed.
            if (o.timeoutSeconds > 0 && elapsed > o.timeoutSeconds) {
                job.child->Kill();
                job.state = Job::Failed;
                char m[64];
                std::snprintf(m, sizeof m, "timed out after %g s", o.timeoutSeconds);
                job.message = m;
                fs::remove(job.output, ec);
                --running;
            }
        }
        size_t done = counts(Job::Saved) + counts(Job::Failed);
        bar->Show(double(done) / double(all.size()), std::to_string(done) + "/" + std::to_string(all.size()) +
                                                        " done, " + std::to_string(running) + " running, " +
                                                        std::to_string(counts(Job::Failed)) + " failed");
    }

    // The progress bar is destroyed before the table is printed to standard output.
    bar.reset();
    // the outcome table
    size_t width = 8;
    for (const Job &job : all) width = std::max(width, job.drawing.size());
    // The column width is the longest drawing name, at least 8 (the heading) and at most 60.
    // Longer names are printed whole and push the rest of their row to the right.
    width = std::min<size_t>(width, 60);
    auto pad = [width](const std::string &s) { return s.size() >= width ? s : s + std::string(width - s.size(), ' '); };
    std::printf("%s  %-7s  %s\n", pad("drawing").c_str(), "outcome", "output or message");
    for (const Job &job : all)
        std::printf("%s  %-7s  %s\n", pad(job.drawing).c_str(), job.state == Job::Saved ? "saved" : "error",
                    job.message.c_str());
    size_t failed = counts(Job::Failed);
    std::printf("%zu of %zu drawings saved in %s", all.size() - failed, all.size(), o.outDir.c_str());
    if (failed) std::printf("; %zu failed (their logs are beside the outputs)", failed);
    std::printf("\n");
    std::fflush(stdout);
    // The exit status is 1 when any drawing failed and 0 when all were saved; the option errors
    // above return 2.
    return failed ? 1 : 0;
}

}  // namespace torvel
