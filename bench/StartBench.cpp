// Times "START" in the main dialog, headless, against the engine alone on the same trees:
// filling the results list must not dominate the run. Also tells what the filled list costs
// in resident memory, as a user's process monitor shows it.
//
//   QT_QPA_PLATFORM=offscreen parvex-start-bench PRIMARY SECONDARY [RUNS]

#include <malloc.h>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/DifferenceRows.h"
#include "app/ParvexDlg.h"
#include "bench/Timing.h"
#include "engine/Compare.h"
#include "engine/IgnoreSnapshot.h"
#include "platform/fs/PosixFileSystem.h"
#include "res/resource.h"

using parvex::bench::Median;
using parvex::bench::Seconds;

namespace {

// The process's resident set in bytes, VmRSS of /proc/self/status: what `top` shows.
std::size_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            return std::stoull(line.substr(6)) * 1024;  // given in kB
        }
    }
    return 0;
}

// One START in the dialog, until its rows are shown and painted.
void RunStart(parvex::CParvexDlg& dlg, const std::string& primary, const std::string& secondary) {
    qobject_cast<QLineEdit*>(dlg.GetControl(IDC_PRIMARY))->setText(QString::fromStdString(primary));
    qobject_cast<QLineEdit*>(dlg.GetControl(IDC_SECONDARY))
        ->setText(QString::fromStdString(secondary));
    dlg.OnStart();
    while (dlg.Running()) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QApplication::processEvents();  // the list lays itself out and paints
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: parvex-start-bench PRIMARY SECONDARY [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::string primary = argv[1], secondary = argv[2];

    parvex::CParvexDlg dlg;
    dlg.Create();
    dlg.show();
    // Resident memory of the filled list: after a run of two empty folders (the window, its
    // thread and Qt's caches in place; freed heap handed back with malloc_trim, so that
    // nothing freed before counts in the baseline), and after the first run of these trees
    // with its rows still in the list (not trimmed: what a user sees). That run warms the cache.
    const QTemporaryDir empty;
    QDir(empty.path()).mkdir("a");
    QDir(empty.path()).mkdir("b");
    RunStart(dlg, (empty.path() + "/a").toStdString(), (empty.path() + "/b").toStdString());
    malloc_trim(0);
    const std::size_t emptyResident = ResidentBytes();
    RunStart(dlg, primary, secondary);
    const std::size_t filledResident = ResidentBytes();
    const int filledRows = dlg.m_resultsList.GetItemCount();

    // START to a filled list against the engine alone: the engine keeping its list of
    // differences (as parvex-diff's callers get it), the engine dropping each difference as it
    // is handed on (the walk alone: the floor for anything that shows them), and the engine
    // reporting progress to a watcher that asks for the folder five times a second, as the
    // window does. Interleaved, so drift hits all alike. What the rows hold: heap in use with
    // the list filled, less with it empty (the run's own result is gone by then).
    std::vector<double> engine, walk, made, watched, start;
    std::size_t pairs = 0, rowBytes = 0;
    for (int run = 0; run < runs; ++run) {
        engine.push_back(Seconds([&] {
            const parvex::ComparisonResult result =
                parvex::CompareFolders(primary, secondary, {parvex::kDefaultIgnoredName}, {},
                                       parvex::fs::SystemFileSystem());
            pairs = result.differences.size();
        }));
        walk.push_back(Seconds([&] {
            parvex::ComparisonResult counts;
            parvex::CompareFolders(
                counts, primary, secondary, {parvex::kDefaultIgnoredName}, {},
                [](const parvex::Difference&) {}, parvex::fs::SystemFileSystem());
        }));
        made.push_back(Seconds([&] {
            parvex::ComparisonResult counts;
            parvex::DifferenceRows rows;
            parvex::CompareFolders(
                counts, primary, secondary, {parvex::kDefaultIgnoredName}, {},
                [&](const parvex::Difference& difference) { rows.Add(difference); },
                parvex::fs::SystemFileSystem());
        }));
        parvex::RunProgress progress;
        std::atomic<bool> done = false;
        std::thread watcher([&] {
            while (!done) {
                progress.RequestFolder();
                (void)progress.Entries(parvex::RunProgress::kPrimary);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        watched.push_back(Seconds([&] {
            parvex::CompareOptions options;
            options.progress = &progress;
            parvex::CompareFolders(primary, secondary, {parvex::kDefaultIgnoredName}, {},
                                   parvex::fs::SystemFileSystem(), options);
        }));
        done = true;
        watcher.join();
        dlg.m_resultsList.DeleteAllItems();
        const std::size_t emptyHeap = mallinfo2().uordblks;
        start.push_back(Seconds([&] { RunStart(dlg, primary, secondary); }));
        rowBytes = mallinfo2().uordblks - emptyHeap;
    }
    const std::size_t lastResident = ResidentBytes();

    // How long a stop takes to end the run, asked at several points of it.
    double slowestStop = 0;
    for (const double share : {0.05, 0.2, 0.5, 0.8, 0.95}) {
        parvex::RunProgress progress;
        std::chrono::steady_clock::time_point asked;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(share * Median(engine)));
            asked = std::chrono::steady_clock::now();
            progress.Cancel();
        });
        try {
            parvex::CompareOptions options;
            options.progress = &progress;
            parvex::CompareFolders(primary, secondary, {parvex::kDefaultIgnoredName}, {},
                                   parvex::fs::SystemFileSystem(), options);
        } catch (const parvex::ComparisonCancelled&) {
        }
        const auto ended = std::chrono::steady_clock::now();
        stopper.join();
        slowestStop = std::max(slowestStop, std::chrono::duration<double>(ended - asked).count());
    }

    const double e = Median(engine), k = Median(walk), m = Median(made), w = Median(watched),
                 s = Median(start);
    const int rows = std::max(1, dlg.m_resultsList.GetItemCount());
    const auto perRow = [&](std::size_t bytes, std::size_t base, int count) {
        return (static_cast<double>(bytes) - static_cast<double>(base)) / std::max(1, count);
    };
    std::printf(
        "pairs %zu, rows %d\n"
        "engine %.3f s, differences dropped %.3f s, made into rows %.3f s, with progress %.3f s "
        "(%+.1f %%)\n"
        "START to filled list %.3f s: ratio %.3f to the engine, %.3f to the differences dropped\n"
        "slowest stop: %.1f ms after it was asked\n"
        "rows: %zu bytes of heap, %.1f a row\n"
        "resident: %.1f MiB after an empty run (trimmed), %.1f MiB with the first fill, "
        "%.1f B a row; %.1f MiB after %d more fills with the engine timed in between (its\n"
        "freed heap counts), %.1f B a row\n",
        pairs, dlg.m_resultsList.GetItemCount(), e, k, m, w, 100 * (w / e - 1), s, s / e, s / k,
        1000 * slowestStop, rowBytes, static_cast<double>(rowBytes) / rows,
        emptyResident / 1048576.0, filledResident / 1048576.0,
        perRow(filledResident, emptyResident, filledRows), lastResident / 1048576.0, runs,
        perRow(lastResident, emptyResident, rows));
    return 0;
}
