// Times "START" in the main dialog, headless, against the engine alone on the same trees:
// filling the results list must not dominate the run.
//
//   QT_QPA_PLATFORM=offscreen parvex-start-bench PRIMARY SECONDARY [RUNS]

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <cstdio>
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

    std::vector<double> engine, start;
    std::size_t pairs = 0;
    for (int run = 0; run <= runs; ++run) {  // run 0 warms the cache
        const double seconds = Seconds([&] {
            const parvex::ComparisonResult result =
                parvex::CompareFolders(primary, secondary, {parvex::kDefaultIgnoredName}, {},
                                       parvex::fs::SystemFileSystem());
            pairs = result.differences.size();
        });
        if (run > 0) {
            engine.push_back(seconds);
        }
    }

    parvex::CParvexDlg dlg;
    dlg.Create();
    dlg.show();
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_PRIMARY))->setText(QString::fromStdString(primary));
    qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_SECONDARY))
        ->setText(QString::fromStdString(secondary));
    for (int run = 0; run < runs; ++run) {
        start.push_back(Seconds([&] {
            dlg.OnStart();
            while (dlg.Running()) {
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            }
            QApplication::processEvents();  // the list lays itself out and paints
        }));
    }
    const double e = Median(engine), s = Median(start);
    std::printf("pairs %zu, rows %d\nengine %.3f s, START to filled list %.3f s, ratio %.2f\n",
                pairs, dlg.m_resultsList.GetItemCount(), e, s, s / e);
    return 0;
}
