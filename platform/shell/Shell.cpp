#include "platform/shell/Shell.h"

#include <QDesktopServices>
#include <QUrl>
#include <filesystem>
#include <system_error>

namespace parvex {
namespace {

class QtDesktopShell final : public Shell {
public:
    bool Explore(const std::string& folder) override {
        if (folder.empty()) {
            return false;  // no folder to show
        }
        // A folder gone since the run would leave the file manager to complain, or not at all.
        std::error_code error;
        if (!std::filesystem::is_directory(std::filesystem::path(folder), error)) {
            return false;
        }
        // Relative folders are taken from the current folder, as a shell would.
        QByteArray path(folder.data(), static_cast<qsizetype>(folder.size()));
        if (!path.startsWith('/')) {
            path = QByteArray::fromStdString(std::filesystem::current_path().native()) + '/' + path;
        }
        // Percent-encoding the bytes keeps names that are not UTF-8 intact. Qt says false when
        // it finds nothing to hand the URL to.
        return QDesktopServices::openUrl(
            QUrl::fromEncoded("file://" + path.toPercentEncoding("/")));
    }
};

}  // namespace

Shell& DesktopShell() {
    static QtDesktopShell shell;
    return shell;
}

}  // namespace parvex
