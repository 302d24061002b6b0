// The tag report tool, run as a program: its report, messages, argument
// files and exit statuses.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <plume/plume.h>
#include "test_files.h"

// Runs the vizevidur program as a child process and compares its standard output, standard error
// and exit status with what is expected. Each test gets its own temporary directory from the
// fixture, which holds the argument files written with File and the two capture files that Tool
// overwrites on each run. Expected tag lines are either written out literally or rebuilt from the
// library's tag table through TagLines, so a mask test compares the program with the table it
// reports on. An argument error ends the run before a report starts, which is why many tests
// compare the whole of standard output with one message. environ is declared here because Tool
// hands the test's own environment on to the child.
extern char** environ;

namespace {

using plume::testing::ReadFile;

// The names stand in bit order, lowest bit first, each followed by one blank. The last blank
// matters: the expected headers are built by appending straight to this string.
const char* const kAllModels =
    "CM_EMPTY CM_HTML CM_HEAD CM_BLOCK CM_INLINE CM_LIST CM_DEFLIST CM_TABLE CM_ROWGP CM_ROW "
    "CM_FIELD CM_OBJECT CM_PARAM CM_FRAMES CM_HEADING CM_OPT CM_IMG CM_MIXED CM_NO_INDENT "
    "CM_OBSOLETE CM_NEW CM_OMITST ";
// Goes to standard error whenever the tool ends with status 3, while a bad argument's own message
// goes to standard output. Errors with status 1 leave standard error empty.
const char* const kAbort = "ERROR: ABORTING APPLICATION! Error Level 3!\n";

// What one run left behind. The status stays -1 when the tool could not be started or did not exit
// normally, so it cannot be mistaken for a real exit status.
struct ToolRun {
    std::string out;
    std::string err;
    int status = -1;
    // Splits the captured output at line feeds and drops them. A last line counts with or without
    // its line end, so tests that care about the final line end compare out instead. Empty output
    // gives an empty vector, on which front() and back() must not be called.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

class VizevidurTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    void SetUp() override {
        char pattern[] = "/tmp/vizevidur_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    // Removes the capture files along with everything the test wrote, including those whose names
    // begin with a dot.
    void TearDown() override {
        const std::string command = "rm -rf '" + dir_ + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    // Writes an argument file and answers its path.
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = dir_ + "/" + name;
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before the tool can be started on it. Binary mode keeps CR LF pairs
        // as given. An existing file of that name is replaced.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Starts the tool directly, without a shell, so blanks, tabs, quotes and semicolons in an
    // argument reach it unchanged. Output goes to files and not to pipes, so the child never
    // blocks on a full pipe while the test waits for it. The checks here are EXPECT because the
    // fatal ASSERT forms can only be used in functions returning void.
    ToolRun Tool(const std::vector<std::string>& args) {
        const std::string tool = std::string(PLUME_BINARY_DIR) + "/vizevidur";
        const std::string outPath = dir_ + "/.stdout";
        const std::string errPath = dir_ + "/.stderr";
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(tool.c_str()));
        // The pointers borrow from args and tool, which both outlive the spawn call. posix_spawn
        // takes non-const pointers, hence the casts, and finds the end of the list by the null
        // pointer added below.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // O_TRUNC keeps a shorter output from ending in the remains of an earlier run, since all
        // runs of a test share these paths.
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid;
        ToolRun run;
        const int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0) << "cannot start " << tool;
        // Without a child there is nothing to wait for, and the capture files may be missing or
        // left from an earlier run.
        if (rc != 0) return run;
        int wstatus = 0;
        // The files are read only after the child has ended, when its output is complete.
        waitpid(pid, &wstatus, 0);
        EXPECT_TRUE(WIFEXITED(wstatus)) << "the tool did not exit normally";
        run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        run.out = ReadFile(outPath);
        run.err = ReadFile(errPath);
        return run;
    }

    std::string dir_;
};

// Expected report lines, computed from the table for a selection.
std::string TagLine(const plume::TagDef* row) {
    std::string line = std::string("Tag: <") + row->name + ">,";
    // Pads the tag part to 20 columns so the model column lines up: "Tag: <a>," has 9 characters
    // and gets 11 blanks. The max keeps a name that is already wider from being cut off.
    line.resize(std::max<size_t>(line.size(), 20), ' ');
    line += " Model: ";
    // Indexed by bit number, so the order has to follow the CM_ constants: CM_INLINE is entry 4
    // for mask 0X10 and CM_OBSOLETE is entry 19 for 0X80000. A new model needs an entry here, in
    // kAllModels and in the loop bound.
    static const char* const names[] = {
        "CM_EMPTY", "CM_HTML", "CM_HEAD", "CM_BLOCK", "CM_INLINE", "CM_LIST", "CM_DEFLIST", "CM_TABLE",
        "CM_ROWGP", "CM_ROW", "CM_FIELD", "CM_OBJECT", "CM_PARAM", "CM_FRAMES", "CM_HEADING", "CM_OPT",
        "CM_IMG", "CM_MIXED", "CM_NO_INDENT", "CM_OBSOLETE", "CM_NEW", "CM_OMITST"};
    for (int bit = 0; bit < 22; ++bit) {
        // Each name brings its own blank, so a line with models ends in a blank, as the tool
        // prints it.
        if (row->model & (1u << bit)) line += std::string(names[bit]) + " ";
    }
    return line;
}

// Gives the expected lines for the rows the predicate accepts, in table order, which is also the
// order the tool prints them in.
template <class Pred>
std::vector<std::string> TagLines(Pred selected) {
    std::vector<std::string> lines;
    // The first row of the table is skipped because the report does not list it. A row with a null
    // name ends the table.
    for (const plume::TagDef* row = plume::GetTagTable() + 1; row->name; ++row) {
        if (selected(row)) lines.push_back(TagLine(row));
    }
    return lines;
}

TEST_F(VizevidurTest, NoArgumentsPrintsEveryTag) {
    const ToolRun run = Tool({});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const auto lines = run.Lines();
    // One header, 152 tags and one closing line. The check is fatal because the fixed indexes
    // below would run past a shorter report.
    ASSERT_EQ(lines.size(), 154u);
    // The number in brackets equals the length of kAllModels, its last blank included, so it
    // changes when a model is added.
    EXPECT_EQ(lines[0], std::string("All Models: ") + kAllModels + " (202)...");
    EXPECT_EQ(lines[1], "Tag: <a>,            Model: CM_INLINE ");
    EXPECT_EQ(lines[12], "Tag: <blockquote>,   Model: CM_BLOCK ");
    EXPECT_EQ(lines[13], "Tag: <body>,         Model: CM_HTML CM_OPT CM_OMITST ");
    EXPECT_EQ(lines[119], "Tag: <wbr>,          Model: CM_EMPTY CM_INLINE ");
    EXPECT_EQ(lines[120], "Tag: <article>,      Model: CM_BLOCK ");
    EXPECT_EQ(lines[153], "Printed 152 tags and models ...");
    const auto expected = TagLines([](const plume::TagDef*) { return true; });
    // The literal lines above pin the format at a few places; this compares every tag between
    // header and closing line with the table.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end() - 1), expected);
}

TEST_F(VizevidurTest, IncludeAndExcludeMasks) {
    {
        const ToolRun run = Tool({"CM_OBSOLETE"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out,
                  "Show Models: CM_OBSOLETE  (bits 0X80000)...\n"
                  "Tag: <dir>,          Model: CM_BLOCK CM_OBSOLETE \n"
                  "Tag: <listing>,      Model: CM_BLOCK CM_OBSOLETE \n"
                  "Tag: <menu>,         Model: CM_BLOCK CM_OBSOLETE \n"
                  "Tag: <plaintext>,    Model: CM_BLOCK CM_OBSOLETE \n"
                  "Tag: <xmp>,          Model: CM_BLOCK CM_OBSOLETE \n"
                  "Printed 5 tags and models ...\n");
        // Model names ignore ASCII case.
        EXPECT_EQ(Tool({"cm_obsolete"}).out, run.out);
        // Naming a model twice changes neither the header nor the selection.
        EXPECT_EQ(Tool({"Cm_ObSoLeTe", "CM_OBSOLETE"}).out, run.out);
    }
    {
        const ToolRun run = Tool({"~CM_INLINE"});
        EXPECT_EQ(run.status, 0);
        const auto lines = run.Lines();
        // Two header lines and the closing line must be there before the iterators begin() + 2 and
        // end() - 1 can be formed.
        ASSERT_GE(lines.size(), 3u);
        std::string others = kAllModels;
        // Ten characters are the name and its blank, so the remaining list keeps its spacing.
        others.erase(others.find("CM_INLINE "), 10);
        // With only an exclude mask, the tool shows the complement as its include mask: the
        // inverse of 0X10 in 32 bits is 0XFFFFFFEF.
        EXPECT_EQ(lines[0], "These Models: " + others + " (bits 0XFFFFFFEF)...");
        EXPECT_EQ(lines[1], "NOT Models: CM_INLINE  (bits 0X10)...");
        const auto printed = TagLines([](const plume::TagDef* t) { return !(t->model & plume::CM_INLINE); });
        // With no include model given, every tag that has the excluded bit counts as excluded.
        const auto excluded = TagLines([](const plume::TagDef* t) { return t->model & plume::CM_INLINE; });
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end() - 1), printed);
        EXPECT_EQ(lines.back(), "Printed " + std::to_string(printed.size()) + " tags and models, excluded " +
                                    std::to_string(excluded.size()) + " ...");
    }
    {
        const ToolRun run = Tool({"CM_BLOCK", "~CM_INLINE"});
        EXPECT_EQ(run.status, 0);
        const auto lines = run.Lines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "Show Models: CM_BLOCK  (bits 0X8)...");
        EXPECT_EQ(lines[1], "But NOT Models: CM_INLINE  (bits 0X10)...");
        const auto printed = TagLines([](const plume::TagDef* t) {
            return (t->model & plume::CM_BLOCK) && !(t->model & plume::CM_INLINE);
        });
        // Once an include model is given, the excluded count covers only tags that matched it and
        // were then rejected. A tag with CM_INLINE but without CM_BLOCK appears in neither count.
        const auto both = TagLines([](const plume::TagDef* t) {
            return (t->model & plume::CM_BLOCK) && (t->model & plume::CM_INLINE);
        });
        // Guards the test itself: if no tag had both bits, the count could not show that the
        // exclusion took effect.
        ASSERT_FALSE(both.empty());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end() - 1), printed);
        EXPECT_EQ(lines.back(), "Printed " + std::to_string(printed.size()) + " tags and models, excluded " +
                                    std::to_string(both.size()) + " ...");
    }
    // Several include bits widen the selection; a tag with both is printed once.
    {
        const ToolRun run = Tool({"CM_ROW", "CM_NO_INDENT"});
        // The header shows the bits joined: CM_ROW is 0X200 and CM_NO_INDENT is 0X40000, together
        // 0X40200.
        EXPECT_EQ(run.Lines().front(), "Show Models: CM_ROW CM_NO_INDENT  (bits 0X40200)...");
        EXPECT_EQ(run.Lines().back(), "Printed 5 tags and models ...");
    }
    // Nothing printed, all excluded; nothing at all.
    EXPECT_EQ(Tool({"CM_ROW", "~CM_OPT"}).Lines().back(), "NO tags with this models, but excluded 2 ...");
    // No tag has this bit and no exclusion was asked for, so the closing line carries no count.
    EXPECT_EQ(Tool({"CM_NEW"}).Lines().back(), "NO tags with this models ...");
}

TEST_F(VizevidurTest, ShowList) {
    {
        // The header repeats the tags as they were given, but a row is printed once however often
        // it is named. Rows follow table order and not argument order, as the td and a case below
        // shows.
        const ToolRun run = Tool({"-t", "a", "-t", "a"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out,
                  "Show Tags: a a \n"
                  "Tag: <a>,            Model: CM_INLINE \n"
                  "Printed 1 tags and models ...\n");
    }
    // -T and --TAG work like -t; the show list wins over a model argument,
    // which is still validated.
    EXPECT_EQ(Tool({"-T", "td", "--TAG", "a", "CM_BLOCK"}).out,
              "Show Tags: td a \n"
              "Tag: <a>,            Model: CM_INLINE \n"
              "Tag: <td>,           Model: CM_ROW CM_OPT CM_NO_INDENT \n"
              "Printed 2 tags and models ...\n");
    // A valid show list does not hide a bad model: the run still fails with the model error
    // status.
    EXPECT_EQ(Tool({"-t", "a", "CM_FOO"}).status, 1);
    {
        // Tag names are compared with case, unlike options and model names, so the first request
        // is accepted and the second one fails.
        const ToolRun run = Tool({"-t", "table", "-t", "TABLE"});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, "ERROR: No such TAG name [TABLE]!\n");
        EXPECT_EQ(run.err, kAbort);
    }
    EXPECT_EQ(Tool({"-t", "unknown!"}).out, "ERROR: No such TAG name [unknown!]!\n");
    {
        // The message repeats the option in the spelling it was typed in.
        const ToolRun run = Tool({"CM_BLOCK", "--Tag"});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, "ERROR: Option --Tag MUST be followed by argument!\n");
        EXPECT_EQ(run.err, kAbort);
    }
    // Header lines have no length limit.
    std::vector<std::string> args;
    std::string names;
    // Makes 600 arguments and a header of more than 3300 characters. The limit of 125 items for an
    // argument file does not apply to the command line.
    for (int i = 0; i < 300; ++i) {
        args.push_back("-t");
        args.push_back("blockquote");
        names += "blockquote ";
    }
    const ToolRun run = Tool(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.Lines().front(), "Show Tags: " + names);
    EXPECT_EQ(run.Lines().back(), "Printed 1 tags and models ...");
}

TEST_F(VizevidurTest, UsageText) {
    // The bad model after each option shows that help ends the run at once: later arguments are
    // not checked and the status is 0.
    for (const char* option : {"-?", "-h", "-H", "--help", "--HELP"}) {
        const ToolRun run = Tool({option, "CM_FOO"});
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.err, "");
        const auto lines = run.Lines();
        ASSERT_EQ(lines.size(), 9u) << option;
        EXPECT_EQ(lines[0], "vizevidur [OPTIONS] [MODELS]");
        EXPECT_EQ(lines[1], "A blank input will show all tags and models in Plume library. Or a model list like -");
        EXPECT_EQ(lines[2], "CM_OBSOLETE        - Will show all tags with this bit set. Can be repeated.");
        EXPECT_EQ(lines[3], "OPTIONS: Preceeded with -- for full type, or optional - for single letter.");
        EXPECT_EQ(lines[4], " --help (-? or -h) - Show this brief help.");
        EXPECT_EQ(lines[5], " --tag (-t) model  - Show model(s) for the tag. Can be repeated.");
        EXPECT_EQ(lines[6], " @filename.txt     - Will be treated as an input file, with line");
        EXPECT_EQ(lines[7], "                     separated items. ';' begins a file comment.");
        // The build time differs from build to build, so only its shape is checked. The day may
        // begin with a blank, for example "Jan  5".
        EXPECT_TRUE(::testing::internal::RE::FullMatch(
            lines[8], "Build date and time: on [A-Z][a-z][a-z] [ 123][0-9] [0-9]+ at [0-9][0-9]:[0-9][0-9]:[0-9][0-9]"))
            << lines[8];
    }
    // "-?" is exact: only letters fold.
    EXPECT_EQ(Tool({"-?x"}).status, 3);
}

TEST_F(VizevidurTest, Errors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // Follows the error line whenever a model name is rejected, which is the status 1 case.
    const std::string modelList = std::string("Must be one or more of ...\n") + kAllModels + "\n";
    // An unknown option ends with status 3 and a bad model name with status 1. A lone "-" counts
    // as an option and a lone "~" as a model. The argument holding two model names shows that the
    // command line is not split at blanks. Each row needs at least one argument, because the first
    // one labels failures.
    const Case cases[] = {
        {{"-x"}, 3, "ERROR: Unknown command [-x]!\n"},
        {{"--tags", "a"}, 3, "ERROR: Unknown command [--tags]!\n"},
        {{"-"}, 3, "ERROR: Unknown command [-]!\n"},
        {{"CM_FOO"}, 1, "ERROR: [CM_FOO] does NOT appear to be a MODEL!\n" + modelList},
        {{"~CM_FOO"}, 1, "ERROR: [~CM_FOO] does NOT appear to be a MODEL!\n" + modelList},
        {{"CM_BLOCK CM_INLINE"}, 1, "ERROR: [CM_BLOCK CM_INLINE] does NOT appear to be a MODEL!\n" + modelList},
        {{""}, 1, "ERROR: [] does NOT appear to be a MODEL!\n" + modelList},
        {{"~"}, 1, "ERROR: [~] does NOT appear to be a MODEL!\n" + modelList},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(c.args);
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.status == 3 ? kAbort : "");
    }
}

TEST_F(VizevidurTest, ArgumentFileItems) {
    // Comments, a quoted item, CRLF line ends, an option split at its first
    // blank, and a last line without a line end.
    const std::string path = File("args.txt",
                                  "-t table ; tables\r\n"
                                  "; a whole comment line\r\n"
                                  "\"CM_BLOCK\" dropped after the quote\r\n"
                                  "   --tag   td  \t \r\n"
                                  "\t-t\ttr;x\n"
                                  "-t a");
    // The items before the faulty one are valid, yet nothing of them is printed, because the
    // report starts only after all arguments have been taken.
    const ToolRun run = Tool({"@" + path});
    EXPECT_EQ(run.status, 3);
    // "-t\ttr" holds no blank: one item, an unknown option.
    EXPECT_EQ(run.out, "ERROR: Unknown command [-t\ttr]!\n");

    // Overwrites the same file, so path still names it. The line with the tab is gone, and the
    // remaining items are all accepted.
    File("args.txt",
         "-t table ; tables\r\n"
         "\"CM_BLOCK\" dropped after the quote\r\n"
         "   --tag   td  \t \r\n"
         "-t a");
    // CM_BLOCK from the quoted line is accepted but does not show, since the show list takes
    // precedence. "--tag   td" gives two items although several blanks separate them.
    EXPECT_EQ(Tool({"@" + path}).Lines().front(), "Show Tags: table td a ");

    struct Case {
        std::string text;
        std::string out;  // first line
    };
    // Most rows use an invalid name on purpose: the error message prints the item in brackets,
    // which shows exactly where the parser began and ended it. A quoted item runs to the last
    // quote of its line, so inner quotes are kept, or to the end if no quote follows.
    const Case cases[] = {
        {"\"CM_FOO\" junk", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},
        {"\"CM_FOO", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},
        {"\"\"", "ERROR: [] does NOT appear to be a MODEL!"},
        {"\"-t table\"", "ERROR: Unknown command [-t table]!"},  // a quoted item is never split
        {"\"a \"b\" c\"", "ERROR: [a \"b\" c] does NOT appear to be a MODEL!"},
        {"CM_FOO \t  \r\n", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},
        {"CM\tFOO", "ERROR: [CM\tFOO] does NOT appear to be a MODEL!"},  // tab does not end an item
        {"CM_FOO;CM_BLOCK", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},
        {"; CM_BLOCK\rCM_FOO", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},  // CR ends the comment
        // Bytes from 0x80 count as control characters: they end an item
        // and a comment, and are skipped between items.
        {"CM_FOO\xC9junk", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},
        {"\xC9\xA0 CM_FOO", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},
        {";comment\xC9" "CM_FOO", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},
        {"CM_FOO \xC9\xC9", "ERROR: [CM_FOO] does NOT appear to be a MODEL!"},
        {"-t  \t br", "Show Tags: br a "},
        {"-t", "ERROR: Option -t MUST be followed by argument!"},  // the file's vector ends there
    };
    for (const Case& c : cases) {
        const std::string p = File("case.txt", c.text);
        // The extra "-t a" shows whether parsing went on after the file, as in "Show Tags: br a".
        // It also shows that an option ending the file does not take its value from the command
        // line.
        const ToolRun run = Tool({"@" + p, "-t", "a"});
        ASSERT_FALSE(run.Lines().empty()) << c.text;
        EXPECT_EQ(run.Lines().front(), c.out) << c.text;
    }
}

TEST_F(VizevidurTest, ArgumentFileFromAPipeIsReadToItsEnd) {
    // A pipe has no size to read by; its items count all the same, even
    // when they come in more than one write and exceed a first read.
    const std::string fifo = dir_ + "/args.fifo";
    // The FIFO must exist before both the writer thread and the tool open it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The 10000 blanks are skipped between items, so the only real item line lies at the very end
    // and is lost if reading stops early.
    std::string items(10000, ' ');
    items += "-t br\n";
    // Shared by both threads, hence atomic. It is the writer's only way out when the tool never
    // opens the FIFO.
    std::atomic<bool> toolEnded{false};
    std::thread writer([&] {
        // Opened without waiting (it fails until the tool opens its end),
        // tried again until the tool has ended: a tool that never reads
        // cannot hold the test, and one slow to start on a loaded machine
        // still finds its writer.
        int fd = -1;
        while (fd < 0 && !toolEnded) {
            // Opening a FIFO for writing with O_NONBLOCK fails at once while no reader has it
            // open, where a plain open would wait.
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) usleep(10000);
        }
        if (fd < 0) return;
        // Back to blocking mode once connected, so that a full pipe makes write wait for the
        // reader and not fail.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (size_t at = 0; at < items.size();) {
            // Sends 10006 bytes in pieces of at most 3000, so four writes when each is taken
            // whole: three of 3000 and one of 1006. A shorter write is continued from where it
            // stopped.
            const ssize_t n = write(fd, items.data() + at, std::min<size_t>(items.size() - at, 3000));
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        // Closing the only writing end gives the tool its end of file; without it the tool would
        // go on waiting for more.
        close(fd);
    });
    const ToolRun run = Tool({"@" + fifo, "-t", "a"});
    // Has to come before the join, or a writer still trying to open the FIFO would never finish.
    toolEnded = true;
    writer.join();
    EXPECT_EQ(run.status, 0);
    ASSERT_FALSE(run.Lines().empty());
    EXPECT_EQ(run.Lines().front(), "Show Tags: br a ");
}

TEST_F(VizevidurTest, ArgumentFilesNestAndCount) {
    const std::string inner = File("inner.txt", "-t br\n");
    const std::string empty = File("empty.txt", "");
    const std::string outer = File("outer.txt", "-t a\n@" + inner + "\n@" + empty + "\n-t b\n");
    // A file's items take the place of its @ argument, at each level, so the order is p, then a,
    // br and b from the outer file, then i.
    EXPECT_EQ(Tool({"-t", "p", "@" + outer, "-t", "i"}).Lines().front(), "Show Tags: p a br b i ");
    // An empty file yields nothing and no message.
    {
        const ToolRun run = Tool({"@" + empty, "CM_OBSOLETE"});
        EXPECT_EQ(run.out, Tool({"CM_OBSOLETE"}).out);
        EXPECT_EQ(run.err, "");
    }

    // At most 125 items a file; a split line counts twice.
    std::string items;
    // Exactly the limit, with repeats of one valid model, so that only the number of items can
    // make the run fail.
    for (int i = 0; i < 125; ++i) items += "CM_IMG\n";
    EXPECT_EQ(Tool({"@" + File("125.txt", items)}).status, 0);
    // Item 126 is an invalid model. Had the items been processed before the count was checked, the
    // run would have ended with status 1 and a model message.
    const std::string tooMany = File("126.txt", items + "CM_FOO\n");
    {
        const ToolRun run = Tool({"@" + tooMany});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, "");  // no item of the file was processed
        EXPECT_EQ(run.err, "ERROR: TOO MANY ARGUMENTS IN file \"" + tooMany +
                               "\" failed!\nRECOMPILE increasing PLUME_MAX_ARGS!\n" + kAbort);
    }
    std::string pairs;
    // 63 lines of two items each make 126, one over the limit, although the number of lines is far
    // below it.
    for (int i = 0; i < 63; ++i) pairs += "-t a\n";
    EXPECT_EQ(Tool({"@" + File("pairs.txt", pairs)}).status, 3);
    // The limit is per file: nested files have their own.
    EXPECT_EQ(Tool({"@" + File("nest125.txt", items.substr(7) + "@" + File("more.txt", items) + "\n")}).status, 0);
}

TEST_F(VizevidurTest, ArgumentFileNestingIsBounded) {
    const std::string self = dir_ + "/self.txt";
    // The file names itself, so only the depth limit ends the nesting.
    File("self.txt", "CM_BLOCK\n@" + self + "\n");
    const ToolRun run = Tool({"@" + self});
    EXPECT_EQ(run.status, 3);
    // The CM_BLOCK items accepted on the way down leave no output, since the run fails before its
    // report.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("ERROR: Input file \"" + self + "\" nested deeper than 64 input files!\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.substr(run.err.size() - std::string(kAbort).size()), kAbort);

    // A chain of 64 files is fine, 65 is not.
    std::string next = File("chain64.txt", "-t a\n");
    // Built from the innermost file outwards, because each file needs the path of the one it
    // names. Afterwards next is chain1.txt, which leads through 64 files; chain0.txt in front of
    // it makes 65.
    for (int i = 63; i >= 1; --i) next = File("chain" + std::to_string(i) + ".txt", "@" + next + "\n");
    EXPECT_EQ(Tool({"@" + next}).status, 0);
    EXPECT_EQ(Tool({"@" + File("chain0.txt", "@" + next + "\n")}).status, 3);
}

TEST_F(VizevidurTest, MissingAndUnreadableFiles) {
    const std::string missing = dir_ + "/nope.txt";
    {
        // The valid model after the missing file does not matter: the run stops at the file.
        const ToolRun run = Tool({"@" + missing, "CM_BLOCK"});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "ERROR: stat of input file \"" + missing + "\" failed!\n" + kAbort);
    }
    // Root can open a file whatever its mode bits, so the failure cannot be produced in that case.
    if (geteuid() != 0) {
        const std::string locked = File("locked.txt", "CM_BLOCK\n");
        chmod(locked.c_str(), 0);
        const ToolRun run = Tool({"@" + locked});
        EXPECT_EQ(run.status, 3);
        EXPECT_EQ(run.err, "ERROR: Opening input file \"" + locked + "\" failed!\n" + kAbort);
    }
    {
        const ToolRun run = Tool({"@" + dir_});  // a directory: stat works, the read does not
        EXPECT_EQ(run.status, 3);
        // Only the end of the message is compared, because whether opening or reading the
        // directory is what fails is left open here.
        EXPECT_NE(run.err.find("input file \"" + dir_ + "\" failed!\n"), std::string::npos) << run.err;
    }
}

}  // namespace
