// parvex-diff.exe as a Windows user runs it: the built program on temporary folders, with its
// standard output, standard error and exit status checked together.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/ErrorText.h"
#include "platform/fs/Wtf8.h"
#include "tests/support/ExampleTrees.h"
#include "tests/windows/WindowsTempTree.h"

namespace parvex::test {
namespace {

struct Ran {
    DWORD status = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// One argument as CommandLineToArgvW reads it back: quoted, with the backslashes before a
// quote doubled.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The program's path; a Linux path (the build folder, when the tests run under wine) is
// reached through wine's drive Z:.
std::wstring Program() {
    std::string path = PARVEX_DIFF;
    if (path.starts_with('/')) {
        path = "Z:" + path;
    }
    std::replace(path.begin(), path.end(), '/', '\\');
    std::wstring wide;
    fs::FromWtf8(path, wide);
    return wide;
}

HANDLE Inheritable(const std::wstring& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string Slurp(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Ran RunDiff(const WindowsTempTree& scratch, const std::vector<std::string>& args) {
    std::wstring commandLine = Quoted(Program());
    for (const std::string& arg : args) {
        std::wstring wide;
        EXPECT_TRUE(fs::FromWtf8(arg, wide)) << arg;
        commandLine += L" " + Quoted(wide);
    }
    std::wstring outPath, errPath;
    fs::FromWtf8(scratch / "stdout", outPath);
    fs::FromWtf8(scratch / "stderr", errPath);
    HANDLE out = Inheritable(outPath);
    HANDLE err = Inheritable(errPath);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    Ran ran;
    if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &ran.status);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    } else {
        ADD_FAILURE() << "cannot start parvex-diff: " << ErrorText(WindowsError(GetLastError()));
    }
    CloseHandle(out);
    CloseHandle(err);
    ran.out = Slurp(outPath);
    ran.err = Slurp(errPath);
    return ran;
}

// The listing order is the file system's: tests that do not care compare sorted lines.
std::string SortedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line + "\n");
    }
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines) {
        sorted += line;
    }
    return sorted;
}

// The same pairs and counts as on Linux, with Windows' separator; lines end in "\n" alone,
// as there.
TEST(ParvexDiffExe, ComparesTheExampleTrees) {
    WindowsTempTree t, scratch;
    MakeExampleTrees(t);
    const Ran ran = RunDiff(scratch, {t / "p", t / "s"});
    EXPECT_EQ(ran.status, 1u);
    EXPECT_EQ(SortedLines(ran.out),
              "LD1\tdocs\\new\n"
              "LD2\tmusic\n"
              "LF\tb.txt\n"
              "LF\tdocs\\r3.doc\n"
              "RD1\tdocs\\old\n"
              "RD1\tpics\n"
              "RF\tdocs\\r2.doc\n"
              "RS\ta.txt\n");
    EXPECT_EQ(ran.out.find('\r'), std::string::npos);
    EXPECT_EQ(ran.err, "Primary: 5 files, Secondary: 7 files, 8 differences\n");
}

// A failure names the folder and gives the system's own reason; exit status 2.
TEST(ParvexDiffExe, AFolderThatCannotBeListedIsReportedInWindowsWords) {
    WindowsTempTree t, scratch;
    t.File("p/a.txt", 1);
    const Ran ran = RunDiff(scratch, {t / "p", t / "missing"});
    EXPECT_EQ(ran.status, 2u);
    EXPECT_EQ(ran.out, "RF\ta.txt\n");
    EXPECT_EQ(ran.err, "parvex-diff: cannot list '" + t / "missing" +
                           "': " + ErrorText(WindowsError(ERROR_FILE_NOT_FOUND)) +
                           "\nPrimary: 1 files, Secondary: 0 files, 1 differences\n");
}

// Names arrive from the UTF-16 command line and leave as their exact bytes: UTF-8, and an
// unpaired surrogate as its own three bytes. Messages quote such a name with escapes.
TEST(ParvexDiffExe, NamesKeepTheirUnitsFromCommandLineToOutput) {
    WindowsTempTree t, scratch;
    const std::string root = "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC";  // "été €"
    const std::string emoji = "\xF0\x9F\x98\x80.jpg";           // a surrogate pair in UTF-16
    const std::wstring loneUnits = {L'a', wchar_t(0xDC01), L'b'};
    const std::string lone = fs::ToWtf8(loneUnits);
    t.File(root + "/p/" + emoji, 1);
    t.Folder(root + "/s");
    std::string expected = std::string("RF\0", 3) + emoji + '\0';
    if (t.CanHold(loneUnits)) {  // not under wine, which keeps names as UTF-8
        t.File(root + "/p/" + lone, 1);
        expected += std::string("RF\0", 3) + lone + '\0';
    }
    const Ran ran = RunDiff(scratch, {"-0", t / root + "/p", t / root + "/s"});
    EXPECT_EQ(ran.status, 1u) << ran.err;
    EXPECT_EQ(ran.out.size(), expected.size()) << ran.out;
    EXPECT_NE(ran.out.find(expected.substr(0, 4 + emoji.size())), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find(expected.substr(4 + emoji.size())), std::string::npos) << ran.out;

    const Ran missing = RunDiff(scratch, {t / root + "/p", t / lone});
    EXPECT_EQ(missing.status, 2u);
    EXPECT_NE(missing.err.find("cannot list $'"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("a\\355\\260\\201b'"), std::string::npos) << missing.err;
}

// A backup inside the folder it backs up is left out of it, however its path is spelt: Windows
// finds names whatever their letter case, and reads '/' as '\'.
TEST(ParvexDiffExe, NestedRootsAreFoundByTheFoldersNotTheSpelling) {
    WindowsTempTree t, scratch;
    t.File("p/a.txt", 1);
    t.File("p/Backup/a.txt", 1);
    t.File("p/Backup/b.txt", 1);
    std::string inner = t.Path() + "/P/backup/";
    const Ran ran = RunDiff(scratch, {t / "p", inner});
    EXPECT_EQ(ran.status, 1u);
    EXPECT_EQ(ran.out, "LF\tb.txt\n");
    EXPECT_EQ(ran.err,
              "parvex-diff: the Secondary root lies inside the Primary root, as 'Backup': it is "
              "left out of the Primary side\n"
              "Primary: 1 files, Secondary: 2 files, 1 differences\n");
}

TEST(ParvexDiffExe, VersionAndUsageErrors) {
    WindowsTempTree scratch;
    const Ran version = RunDiff(scratch, {"--version"});
    EXPECT_EQ(version.status, 0u);
    EXPECT_EQ(version.out, "parvex-diff 1.0.0.1\n");
    const Ran bad = RunDiff(scratch, {"only-one"});
    EXPECT_EQ(bad.status, 2u);
    EXPECT_TRUE(bad.err.starts_with("parvex-diff: ")) << bad.err;
}

}  // namespace
}  // namespace parvex::test
