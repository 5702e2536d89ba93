// parvex-diff as a user runs it: the built binary on temporary trees, checking standard
// output, standard error and the exit status.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "tests/support/TempTree.h"

extern char** environ;

namespace parvex::test {
namespace {

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a program (the first of `args`), with standard output to `outPath` (a scratch file when
// empty) and standard error to a scratch file.
Ran RunProgram(const TempTree& scratch, std::vector<std::string> args, std::string outPath = "") {
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const bool ownOut = outPath.empty();
    if (ownOut) {
        outPath = scratch / "stdout";
    }
    const std::string errPath = scratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid;
    Ran ran;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ran.out = ownOut ? Slurp(outPath) : "";
    ran.err = Slurp(errPath);
    return ran;
}

Ran RunDiff(const TempTree& scratch, std::vector<std::string> args,
            const std::string& outPath = "") {
    args.insert(args.begin(), PARVEX_DIFF);
    return RunProgram(scratch, std::move(args), outPath);
}

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Pairs come in the file system's listing order; tests that do not care compare line sets.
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

class ParvexDiff : public testing::Test {
protected:
    void SetUp() override {
        trees.File("p/a.txt", 100);
        trees.File("p/docs/r2.doc", 20);
        trees.File("p/Thumbs.db", 7);
        trees.File("p/same", 1);
        trees.File("s/a.txt", 120);
        trees.File("s/same", 1);
    }
    TempTree trees;
    TempTree scratch;
};

TEST_F(ParvexDiff, PrintsOnePairPerLineAndASummary) {
    const Ran ran = RunDiff(scratch, {trees / "p", trees / "s"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(SortedLines(ran.out), "RD1\tdocs\nRS\ta.txt\n");
    EXPECT_EQ(ran.err, "Primary: 3 files, Secondary: 2 files, 2 differences\n");
}

TEST_F(ParvexDiff, IgnoreOptions) {
    struct Case {
        std::vector<std::string> options;
        std::string out;
    };
    const Case cases[] = {
        {{"--no-default-ignore"}, "RD1\tdocs\nRF\tThumbs.db\nRS\ta.txt\n"},
        {{"-i", "docs"}, "RS\ta.txt\n"},
        {{"-idocs", "-i", "a.txt"}, ""},
        {{"--no-default-ignore", "-i", "Thumbs.db", "-i", "docs"}, "RS\ta.txt\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(trees / "p");
        args.push_back(trees / "s");
        const Ran ran = RunDiff(scratch, args);
        EXPECT_EQ(SortedLines(ran.out), c.out) << testing::PrintToString(c.options);
        EXPECT_EQ(ran.status, c.out.empty() ? 0 : 1);
    }
}

TEST_F(ParvexDiff, NulTerminatedOutputKeepsAwkwardNames) {
    trees.File("p/tab\there", 1);
    trees.File("p/new\nline", 1);
    const Ran ran = RunDiff(scratch, {"-0", "-i", "a.txt", "-i", "docs", trees / "p", trees / "s"});
    const std::string out = ran.out;
    // Listing order is the file system's: check each record, not their order.
    EXPECT_EQ(out.size(), 24u);
    EXPECT_NE(out.find(std::string("RF\0tab\there\0", 12)), std::string::npos);
    EXPECT_NE(out.find(std::string("RF\0new\nline\0", 12)), std::string::npos);
}

TEST_F(ParvexDiff, UnlistableFolderIsReportedAndExitsTwo) {
    const Ran ran = RunDiff(scratch, {trees / "p", trees / "missing"});
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(SortedLines(ran.out), "RD1\tdocs\nRF\ta.txt\nRF\tsame\n");
    EXPECT_EQ(ran.err, "parvex-diff: cannot list '" + trees / "missing" +
                           "': No such file or directory\n"
                           "Primary: 3 files, Secondary: 0 files, 3 differences\n");
}

TEST_F(ParvexDiff, NoDifferencesExitsZero) {
    const Ran ran = RunDiff(scratch, {trees / "s", trees / "s"});
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, "Primary: 2 files, Secondary: 2 files, 0 differences\n");
}

// --progress draws on a terminal only: piped, standard error holds just the summary; on a
// terminal the progress line is cleared before the summary, which stands on a line of its own.
TEST_F(ParvexDiff, ProgressOnlyOnATerminal) {
    const Ran piped = RunDiff(trees, {"--progress", trees / "p", trees / "s"});
    EXPECT_EQ(piped.status, 1);
    EXPECT_EQ(piped.err, "Primary: 3 files, Secondary: 2 files, 2 differences\n");

    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    std::string args[] = {PARVEX_DIFF, "--progress", trees / "p", trees / "s"};
    char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), nullptr};
    const std::string outPath = trees / "stdout";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, slave, 2);
    posix_spawn_file_actions_addclose(&actions, master);
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(slave);
    std::string terminal;
    char buffer[4096];
    for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) {
        terminal.append(buffer, static_cast<std::size_t>(got));
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(terminal.find("\r\033[K"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("Primary: 3 files, Secondary: 2 files, 2 differences"),
              std::string::npos)
        << terminal;
    EXPECT_EQ(Lines(Slurp(outPath)), 2u);  // the differences themselves are untouched
}

// --content reads same-size files and reports the pairs whose bytes differ as RC, where an RS
// would stand; pipes are never read, so a pipe facing a pipe returns at once.
TEST_F(ParvexDiff, ContentsCompareSameSizeFilesOnlyWhenAsked) {
    trees.Write("p/photo.jpg", "original bytes");
    trees.Write("s/photo.jpg", "original byteZ");
    trees.Write("p/kept.txt", "the same");
    trees.Write("s/kept.txt", "the same");
    ASSERT_EQ(mkfifo((trees / "p/pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkfifo((trees / "s/pipe").c_str(), 0644), 0);
    const Ran sizes = RunDiff(scratch, {trees / "p", trees / "s"});
    EXPECT_EQ(SortedLines(sizes.out), "RD1\tdocs\nRS\ta.txt\n");
    const Ran contents = RunDiff(scratch, {"--content", trees / "p", trees / "s"});
    EXPECT_EQ(contents.status, 1) << contents.err;
    EXPECT_EQ(SortedLines(contents.out), "RC\tphoto.jpg\nRD1\tdocs\nRS\ta.txt\n");
    EXPECT_EQ(contents.err, "Primary: 6 files, Secondary: 5 files, 3 differences\n");
}

TEST_F(ParvexDiff, HelpVersionAndUsageErrors) {
    const Ran help = RunDiff(scratch, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: parvex-diff")) << help.out;

    const Ran version = RunDiff(scratch, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "parvex-diff 1.0.0.1\n");

    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"only-one"},
                                                 {"a", "b", "c"},
                                                 {"--bogus", "a", "b"},
                                                 {"a", "b", "-i"}}) {
        const Ran bad = RunDiff(scratch, args);
        EXPECT_EQ(bad.status, 2) << testing::PrintToString(args);
        EXPECT_EQ(bad.out, "");
        EXPECT_TRUE(bad.err.starts_with("parvex-diff: ")) << bad.err;
        EXPECT_NE(bad.err.find("Usage: parvex-diff"), std::string::npos);
    }
}

TEST_F(ParvexDiff, FailuresAreWordedByKindAndPathsQuoted) {
    trees.Link("p/loop", ".");
    const std::string odd = trees / "miss\ning 'x'";
    const Ran ran = RunDiff(scratch, {trees / "p", odd});
    EXPECT_EQ(ran.status, 2);
    // A newline or a quote in a name neither splits nor ends the message.
    EXPECT_EQ(ran.err, "parvex-diff: not entering '" + trees / "p/loop" +
                           "': it contains itself (folder cycle)\n"
                           "parvex-diff: cannot list $'" +
                           trees / "miss\\ning \\'x\\''" +
                           ": No such file or directory\n"
                           "Primary: 3 files, Secondary: 0 files, 4 differences\n");
}

// Only a link that leads nowhere is a file of its own size. A link whose target exists but may
// not be examined is reported and left out, never compared by the link's own size. Run as a
// user whom the target's folder shuts out: nobody when the tests run as root.
TEST_F(ParvexDiff, LinksThatLeadNowhereAndLinksThatMayNotBeFollowed) {
    TempTree t;
    chmod(t.Path().c_str(), 0755);
    t.Link("p/gone", "no-such-entry");  // 13 bytes
    t.Link("p/round-a", "round-b");     // 7 bytes each, leading round
    t.Link("p/round-b", "round-a");
    t.File("p/plain", 1);
    t.Link("p/through-file", "plain/x");  // 7 bytes
    t.File("p/private/secret", 100);
    t.Link("p/locked", "private/secret");
    chmod((t / "p/private").c_str(), 0700);
    for (const char* name :
         {"gone:13", "round-a:7", "round-b:7", "plain:1", "through-file:7", "locked:14"}) {
        const std::string entry = name;
        t.File("s/" + entry.substr(0, entry.find(':')),
               std::stoull(entry.substr(entry.find(':') + 1)));
    }
    t.File("s/private/secret", 100);
    std::vector<std::string> args = {PARVEX_DIFF, t / "p", t / "s"};
    if (geteuid() == 0) {
        chown((t / "p/private").c_str(), 0, 0);
        args.insert(args.begin(), {"/usr/sbin/runuser", "-u", "nobody", "--"});
    } else {
        chmod((t / "p/private").c_str(), 0);  // even its owner may not pass through it
    }
    const Ran ran = RunProgram(scratch, args);
    chmod((t / "p/private").c_str(), 0755);
    EXPECT_EQ(ran.status, 2) << ran.err;
    // The shut folder itself counts as empty, so its file shows as missing on the Primary side.
    EXPECT_EQ(SortedLines(ran.out), "LF\tlocked\nLF\tprivate/secret\n") << ran.err;
    EXPECT_NE(ran.err.find("cannot examine '" + t / "p/locked" + "': Permission denied"),
              std::string::npos)
        << ran.err;
}

// A backup inside the folder it backs up is not its content: left out, and said so.
TEST_F(ParvexDiff, NestedRootsLeaveTheInnerOneOut) {
    trees.File("p/backup/a.txt", 100);
    const Ran ran = RunDiff(scratch, {trees / "p", trees / "p/backup/"});
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(SortedLines(ran.out), "RD1\tdocs\nRF\tsame\n");
    EXPECT_EQ(ran.err,
              "parvex-diff: the Secondary root lies inside the Primary root, as 'backup': it is "
              "left out of the Primary side\n"
              "Primary: 3 files, Secondary: 1 files, 2 differences\n");
}

// Output that cannot be written is an error, never a silent success; the summary still comes.
TEST_F(ParvexDiff, OutputThatCannotBeWrittenExitsTwo) {
    for (const char* option : {"--help", "--version"}) {
        const Ran ran = RunDiff(scratch, {option}, "/dev/full");
        EXPECT_EQ(ran.status, 2) << option;
        EXPECT_EQ(ran.err,
                  "parvex-diff: cannot write to standard output: No space left on device\n");
    }
    const Ran ran = RunDiff(scratch, {trees / "p", trees / "s"}, "/dev/full");
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err,
              "parvex-diff: cannot write the differences: No space left on device\n"
              "Primary: 3 files, Secondary: 2 files, 2 differences\n");
}

// Out of memory is a message and exit status 2, with the summary as far as the run got; never
// an abort. The address and thread sanitizers need more address space than the limit leaves.
TEST_F(ParvexDiff, OutOfMemoryIsAnErrorWithTheSummarySoFar) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more than the memory limit";
#endif
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the thread sanitizer maps more than the memory limit";
#endif
    // The walk holds only the folder pairs on its way down, so it takes one pair of folders
    // larger than the limit: long names, none matched, after a few differences found first.
    const std::string longName(200, 'n');
    for (int file = 0; file < 40000; ++file) {
        trees.File("big/z/" + longName + std::to_string(file), 0);
        trees.File("other/z/" + longName + "x" + std::to_string(file), 0);
    }
    for (int folder = 0; folder < 40; ++folder) {
        trees.File("big/y/d" + std::to_string(folder) + "/f", 0);
        trees.Folder("other/y");
    }
    const Ran ran = RunProgram(scratch, {"/bin/sh", "-c", "ulimit -v 20000 && exec \"$0\" \"$@\"",
                                         PARVEX_DIFF, trees / "big", trees / "other"});
    EXPECT_EQ(ran.status, 2) << ran.err;
    ASSERT_TRUE(ran.err.starts_with("parvex-diff: out of memory\nPrimary: ")) << ran.err;
    EXPECT_TRUE(ran.err.ends_with(" differences\n"));
    EXPECT_EQ(Lines(ran.err), 2u);
    // The differences found before memory ran out are all there, one to a line.
    const std::size_t counted = std::stoul(ran.err.substr(ran.err.rfind(", ") + 2));
    EXPECT_EQ(Lines(ran.out), counted);
    EXPECT_LT(counted, 40000u);
}

// The same answer at any descriptor limit, on the shape that once lost files: folders the same
// on both sides, each with a Secondary-only folder of many subfolders beside it, side by side
// and nested. ulimit -n sets the hard limit too, so the program cannot raise it.
TEST_F(ParvexDiff, TheSameAnswerAtAnyDescriptorLimit) {
    std::string nested;
    for (int folder = 0; folder < 8; ++folder) {
        nested += "/n" + std::to_string(folder);
        for (const std::string& at : {"d" + std::to_string(folder), "deep" + nested}) {
            // Listings long enough that the read-ahead is still at work when a count starts.
            for (int file = 0; file < 300; ++file) {
                trees.File("p/" + at + "/f" + std::to_string(file), 1);
                trees.File("s/" + at + "/f" + std::to_string(file), 1);
            }
            for (int sub = 0; sub < 200; ++sub) {
                trees.Folder("s/" + at + "/only/s" + std::to_string(sub));
            }
        }
    }
    const std::string summary = "Primary: 4803 files, Secondary: 4802 files, 18 differences\n";
    const Ran alone =
        RunProgram(scratch, {PARVEX_DIFF, "--threads", "0", trees / "p", trees / "s"});
    EXPECT_EQ(alone.status, 1);
    ASSERT_EQ(alone.err, summary);
    for (const char* limit : {"64", "16"}) {
        SCOPED_TRACE(std::string("ulimit -n ") + limit);
        const Ran ran = RunProgram(
            scratch, {"/bin/sh", "-c", std::string("ulimit -n ") + limit + " && exec \"$0\" \"$@\"",
                      PARVEX_DIFF, trees / "p", trees / "s"});
        EXPECT_EQ(ran.status, 1);
        EXPECT_EQ(ran.err, summary);
        EXPECT_EQ(ran.out, alone.out);
    }
}

// A bind mount of a folder into itself is a folder cycle, not a symbolic link. Mounting needs
// a mount namespace of our own, which not every machine grants.
TEST_F(ParvexDiff, BindMountIntoItselfIsAFolderCycle) {
    trees.Folder("p/inner");
    const Ran ran =
        RunProgram(scratch, {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh",
                             "-c", "mount --bind \"$1\" \"$1/inner\" && exec \"$0\" \"$1\" \"$2\"",
                             PARVEX_DIFF, trees / "p", trees / "s"});
    if (!ran.err.starts_with("parvex-diff: ")) {
        GTEST_SKIP() << "no mount namespace to be had: " << ran.err;
    }
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "parvex-diff: not entering '" + trees / "p/inner" +
                           "': it contains itself (folder cycle)\n"
                           "Primary: 3 files, Secondary: 2 files, 3 differences\n");
}

}  // namespace
}  // namespace parvex::test
