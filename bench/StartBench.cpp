// Times "START" in the main dialog, headless, against the engine alone on the same trees:
// filling the results list must not dominate the run.
//
//   QT_QPA_PLATFORM=offscreen parvex-start-bench PRIMARY SECONDARY [RUNS]

#include <malloc.h>
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "app/ParvexDlg.h"
#include "bench/Timing.h"
#include "engine/Compare.h"
#include "engine/IgnoreSnapshot.h"
#include "platform/fs/PosixFileSystem.h"
#include "res/resource.h"

using parvex::bench::Median;
using parvex::bench::Seconds;

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: parvex-start-bench PRIMARY SECONDARY [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const std::string primary = argv[1], secondary = argv[2];

    // The engine alone, and the engine reporting progress to a watcher that asks for the
    // folder five times a second, as the window does; interleaved, so drift hits both alike.
    std::vector<double> engine, watched, start;
    std::size_t pairs = 0;
    for (int run = 0; run <= runs; ++run) {  // run 0 warms the cache
        const double alone = Seconds([&] {
            const parvex::ComparisonResult result =
                parvex::CompareFolders(primary, secondary, {parvex::kDefaultIgnoredName}, {},
                                       parvex::fs::SystemFileSystem());
            pairs = result.differences.size();
        });
        parvex::RunProgress progress;
        std::atomic<bool> done = false;
        std::thread watcher([&] {
            while (!done) {
                progress.RequestFolder();
                (void)progress.Entries(parvex::RunProgress::kPrimary);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        const double withProgress = Seconds([&] {
            parvex::CompareOptions options;
            options.progress = &progress;
            parvex::CompareFolders(primary, secondary, {parvex::kDefaultIgnoredName}, {},
                                   parvex::fs::SystemFileSystem(), options);
        });
        done = true;
        watcher.join();
        if (run > 0) {
            engine.push_back(alone);
            watched.push_back(withProgress);
        }
    }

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

    parvex::CParvexDlg dlg;
    dlg.Create();
    dlg.show();
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_PRIMARY))->setText(QString::fromStdString(primary));
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SECONDARY))
        ->setText(QString::fromStdString(secondary));
    // What the rows hold: heap in use with the list filled, less with it empty (the run's
    // own result is gone by then).
    std::size_t rowBytes = 0;
    for (int run = 0; run < runs; ++run) {
        dlg.m_resultsList.DeleteAllItems();
        const std::size_t empty = mallinfo2().uordblks;
        start.push_back(Seconds([&] {
            dlg.OnStart();
            while (dlg.Running()) {
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            QApplication::processEvents();  // the list lays itself out and paints
        }));
        rowBytes = mallinfo2().uordblks - empty;
    }
    const double e = Median(engine), w = Median(watched), s = Median(start);
    std::printf(
        "pairs %zu, rows %d\nengine %.3f s, with progress %.3f s (%+.1f %%), "
        "START to filled list %.3f s, ratio %.2f\nslowest stop: %.1f ms after it was asked\n"
        "rows: %zu bytes of heap, %.1f a row\n",
        pairs, dlg.m_resultsList.GetItemCount(), e, w, 100 * (w / e - 1), s, s / e,
        1000 * slowestStop, rowBytes,
        static_cast<double>(rowBytes) / std::max(1, dlg.m_resultsList.GetItemCount()));
    return 0;
}
