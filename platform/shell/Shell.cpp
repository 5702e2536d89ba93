#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>

namespace parvex {
namespace {

class QtDesktopShell final : public Shell {
public:
    void Explore(const std::string& folder) override {
        if (folder.empty()) {
            return;  // no folder to show; the request fails quietly
        }
        // Relative folders are taken from the current folder, as a shell would.
        QByteArray path(folder.data(), static_cast<qsizetype>(folder.size()));
        if (!path.startsWith('/')) {
            path = QByteArray::fromStdString(std::filesystem::current_path().native()) + '/' + path;
        }
        // Percent-encoding the bytes keeps names that are not UTF-8 intact.
        QDesktopServices::openUrl(QUrl::fromEncoded("file://" + path.toPercentEncoding("/")));
    }
};

}  // namespace

Shell& DesktopShell() {
    static QtDesktopShell shell;
    return shell;
}

}  // namespace parvex
