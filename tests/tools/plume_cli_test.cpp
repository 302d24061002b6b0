// The plume command: statuses, errors of use, output targets, in-place
// rewriting, and that nothing is written for a file that could not be
// processed. Runs the built program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>
#include <atomic>
#include <thread>

namespace {

const char* const kClean =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"http://www.w3.org/TR/html4/strict.dtd\">\n"
    "<html><head><title>t</title></head><body><p>x</p></body></html>\n";
const char* const kWarning = "<title>t</title><p>unclosed <b>bold\n";
const char* const kError = "<title>t</title><p><blargh>unknown element</blargh>\n";

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

class PlumeCli : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/plume-cli-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
    // The names in the test's folder, but for the harness's own files.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        if (DIR* d = opendir(dir_.c_str())) {
            while (dirent* e = readdir(d)) {
                const std::string name = e->d_name;
                if (name != "." && name != ".." && name != "stdout" && name != "stderr") names.push_back(name);
            }
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs a shell command line whose "PLUME" stands for the program.
    Outcome Shell(std::string command) const {
        const std::string program = std::string(PLUME_BINARY_DIR) + "/plume";
        for (size_t at = command.find("PLUME"); at != std::string::npos; at = command.find("PLUME", at))
            command.replace(at, 5, program);
        const std::string out = Path("stdout"), err = Path("stderr");
        const int raw = std::system(("(" + command + ") >" + out + " 2>" + err + " </dev/null").c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
    }
    // A page of about `bytes` bytes that plume rewrites, with few findings.
    static std::string BigPage(size_t bytes) {
        std::string page = "<title>t</title>\n";
        while (page.size() < bytes) page += "<p>a line of text to make the page long enough to matter</p>\n";
        return page;
    }
    // Runs plume with the arguments (already quoted for the shell).
    Outcome Plume(const std::string& args, const std::string& stdinFile = "") const {
        std::string out = Path("stdout"), err = Path("stderr");
        std::string command = std::string(PLUME_BINARY_DIR) + "/plume " + args + " >" + out + " 2>" + err;
        command += " <" + (stdinFile.empty() ? std::string("/dev/null") : stdinFile);
        int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
    }

    std::string dir_;
};

TEST_F(PlumeCli, StatusFollowsTheWorstFinding) {
    Write("clean.html", kClean);
    Write("warning.html", kWarning);
    Write("error.html", kError);
    struct Case {
        const char* file;
        int status;
    } cases[] = {{"clean.html", 0}, {"warning.html", 1}, {"error.html", 2}};
    for (const auto& c : cases) {
        Outcome r = Plume("--force-output yes " + Path(c.file));
        EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.err;
        EXPECT_NE(r.out.find("<html>"), std::string::npos) << c.file;
        EXPECT_EQ(r.out.find('\r'), std::string::npos) << "plume writes LF line ends";
    }
    // Several files: each processed, the worst status wins.
    Outcome r = Plume(Path("clean.html") + " " + Path("warning.html"));
    EXPECT_EQ(r.status, 1);
}

TEST_F(PlumeCli, ErrorsOfUseNameTheProblem) {
    Write("page.html", kWarning);
    struct Case {
        std::string args;
        const char* says;
    } cases[] = {
        {"--no-such-option yes", "unknown option"},
        {"--wrap", "missing value for --wrap"},
        {"--wrap abc", "bad value for --wrap"},
        {"--trace nonsense", "unknown trace"},
        {Path("missing.html"), "cannot open file"},
        {dir_, "is a directory"},
        {"-o " + Path("a") + " " + Path("page.html") + " " + Path("page.html"), "-o takes one input file"},
    };
    for (const auto& c : cases) {
        Outcome r = Plume(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
}

TEST_F(PlumeCli, OutputTargets) {
    Write("page.html", kWarning);
    Outcome r = Plume("-o " + Path("out.html") + " " + Path("page.html"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(Read(Path("out.html")).find("<b>bold</b>"), std::string::npos);

    // Nothing is written for an input that could not be read.
    r = Plume("-o " + Path("never.html") + " " + Path("missing.html"));
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(Exists(Path("never.html")));

    // Standard input, and UTF-8 in and out by default.
    Write("utf8.html", "<title>caf\xC3\xA9</title><p>\xE2\x82\xAC</p>");
    r = Plume("", Path("utf8.html"));
    EXPECT_NE(r.out.find("caf\xC3\xA9"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\xE2\x82\xAC"), std::string::npos) << r.out;
}

TEST_F(PlumeCli, PathsThatAreNotRegularFilesAreReadAsStreams) {
    // /dev/stdin named as a path, and a named pipe: read as they come and
    // repaired like any file; neither can be written back in place.
    Write("page.html", kWarning);
    const std::string out = Path("stdout"), err = Path("stderr");
    const int raw = std::system(("cat " + Path("page.html") + " | " + std::string(PLUME_BINARY_DIR) +
                                 "/plume /dev/stdin >" + out + " 2>" + err)
                                    .c_str());
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("<b>bold</b>"), std::string::npos) << r.out;

    const std::string fifo = Path("pipe.html");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The writer opens the pipe without waiting, again until plume has
    // ended: a plume that never reads cannot hold the test, and one slow to
    // start on a loaded machine still finds its writer.
    std::atomic<bool> plumeEnded{false};
    std::thread writer([&] {
        int fd = -1;
        while (fd < 0 && !plumeEnded) {
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) usleep(10000);
        }
        if (fd < 0) return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::string page = Read(Path("page.html"));
        for (size_t at = 0; at < page.size();) {
            const ssize_t n = write(fd, page.data() + at, page.size() - at);
            if (n <= 0) break;
            at += static_cast<size_t>(n);
        }
        close(fd);
    });
    r = Plume("--show-body-only yes " + fifo);
    plumeEnded = true;
    writer.join();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("<b>bold</b>"), std::string::npos) << r.out << r.err;

    r = Plume("--modify " + fifo);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
}

TEST_F(PlumeCli, ModifyRewritesInPlaceUnlessErrorsRemain) {
    Write("warning.html", kWarning);
    Write("error.html", kError);
    Outcome r = Plume("--modify " + Path("warning.html") + " " + Path("error.html"));
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(Read(Path("warning.html")).find("</b>"), std::string::npos);
    EXPECT_EQ(Read(Path("error.html")), kError) << "errors remain: the file is left alone";
    r = Plume("--modify --force-output yes " + Path("error.html"));
    EXPECT_NE(Read(Path("error.html")), kError);
}

// --jobs: whatever the number of workers, the streams carry what one job
// writes, in the order of the files, reports and pages interleaved as one
// job leaves them (both streams to one file here); the status is the worst.
TEST_F(PlumeCli, JobsWriteWhatOneJobWrites) {
    std::string files;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "page" + std::to_string(i) + ".html";
        Write(name, i % 3 == 0 ? kClean : i % 3 == 1 ? kWarning : kError);
        files += " " + Path(name);
        // A file that cannot be read, a directory and standard input, named
        // twice (the first takes all it holds), among them.
        if (i == 4) files += " " + Path("missing.html") + " " + dir_;
        if (i == 7) files += " - -";
    }
    Write("stdin.html", kWarning);
    const std::string combined = Path("combined");
    auto together = [&](const std::string& args) {
        const std::string command = std::string(PLUME_BINARY_DIR) + "/plume " + args + " <" + Path("stdin.html") +
                                    " >" + combined + " 2>&1";
        const int raw = std::system(command.c_str());
        return std::make_pair(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(combined));
    };
    for (const std::string options : {"--indent auto", "--force-output yes --report-format json"}) {
        const Outcome one = Plume(options + files, Path("stdin.html"));
        ASSERT_EQ(one.status, 2);
        ASSERT_NE(one.err.find("is a directory"), std::string::npos);
        ASSERT_NE(one.out.find("<b>bold</b>"), std::string::npos);
        const auto oneTogether = together(options + files);
        for (const char* jobs : {"-j 4", "--jobs 2", "--jobs=16", "-j0"}) {
            SCOPED_TRACE(options + " " + jobs);
            const Outcome many = Plume(std::string(jobs) + " " + options + files, Path("stdin.html"));
            EXPECT_EQ(many.status, one.status);
            EXPECT_EQ(many.out, one.out);
            EXPECT_EQ(many.err, one.err);
            EXPECT_EQ(together(std::string(jobs) + " " + options + files), oneTogether);
        }
    }

    // --modify: each file written back as one job writes it.
    for (int i = 0; i < 12; ++i) Write("copy" + std::to_string(i) + ".html", i % 2 ? kWarning : kError);
    std::string copies;
    for (int i = 0; i < 12; ++i) copies += " " + Path("copy" + std::to_string(i) + ".html");
    const Outcome modified = Plume("-j 5 --modify" + copies);
    EXPECT_EQ(modified.status, 2);
    for (int i = 0; i < 12; ++i) {
        const std::string text = Read(Path("copy" + std::to_string(i) + ".html"));
        if (i % 2) {
            EXPECT_NE(text.find("</b>"), std::string::npos) << i;
        } else {
            EXPECT_EQ(text, kError) << i;
        }
    }

    for (const char* bad : {"-j x", "--jobs -1", "--jobs", "-j 1e3"}) {
        const Outcome r = Plume(bad);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("--jobs"), std::string::npos) << bad << "\n" << r.err;
    }
}

TEST_F(PlumeCli, HelpVersionAndConfiguration) {
    Outcome r = Plume("--help");
    EXPECT_EQ(r.status, 0);
    for (const char* key : {"--indent-spaces", "--wrap", "--output-xhtml", "--accessibility-check", "--merge-spans"})
        EXPECT_NE(r.out.find(key), std::string::npos) << key;
    r = Plume("--help-option indent");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("indent-spaces"), std::string::npos) << "related options are listed";
    r = Plume("--version");
    EXPECT_NE(r.out.find("6 November 2007"), std::string::npos);
    Write("site.cfg", "wrap: 30\nindent: auto\n");
    r = Plume("--config " + Path("site.cfg") + " --show-config");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("wrap: 30"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("indent: auto"), std::string::npos) << r.out;
    // What the file got wrong is said even when the configuration is all
    // that is asked for, and is an error of use as on the command line.
    Write("bad.cfg", "wrap: 30\nno-such-key: 1\n");
    r = Plume("--config " + Path("bad.cfg") + " --show-config");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("wrap: 30"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("unknown option: no-such-key"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("unknown option"), std::string::npos) << r.out;
}

TEST_F(PlumeCli, ReadsEachPageInTheEncodingItDeclaresUnlessTold) {
    const std::string latin =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-1\"><title>t</title><p>caf\xE9";
    Write("latin.html", latin);
    Outcome r = Plume(Path("latin.html"));
    EXPECT_LE(r.status, 1) << r.err;
    EXPECT_NE(r.out.find("caf\xC3\xA9"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("charset=utf-8"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("Info: reading as windows-1252, from its meta element"), std::string::npos) << r.err;
    // An explicit encoding wins over the declaration.
    for (const char* option : {"--input-encoding utf8 ", "--char-encoding utf8 "}) {
        r = Plume(option + Path("latin.html"));
        EXPECT_EQ(r.err.find("reading as"), std::string::npos) << option;
        EXPECT_EQ(r.out.find("caf\xC3\xA9"), std::string::npos) << option;
    }
    r = Plume("--show-config");
    EXPECT_NE(r.out.find("input-encoding: auto"), std::string::npos) << r.out;

    // Text replaced because the page broke its own declaration is an error:
    // the page is not written back unless forced.
    const std::string broken = "<meta charset=utf-8><title>t</title><p>a\xFF";
    Write("broken.html", broken);
    r = Plume("--modify " + Path("broken.html"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("Error: byte offset 40: bytes not valid UTF-8 replaced by U+FFFD"), std::string::npos) << r.err;
    EXPECT_EQ(Read(Path("broken.html")), broken);
    r = Plume("--modify --force-output yes " + Path("broken.html"));
    EXPECT_NE(Read(Path("broken.html")).find("a\xEF\xBF\xBD"), std::string::npos);
}

// plume reads pages as HTML5 unless told otherwise (--html5 auto), as
// --help and the README's first example say; --html5 no is the library's
// older element set.
TEST_F(PlumeCli, ModernPagesByDefault) {
    Outcome r = Plume("--help");
    EXPECT_NE(r.out.find("--html5 auto"), std::string::npos) << r.out;
    const std::string page = std::string(PLUME_SOURCE_DIR) + "/examples/modern.html";
    r = Plume(page);
    EXPECT_EQ(r.status, 1) << r.err;
    for (const char* kept : {"<!DOCTYPE html>", "<main>", "<figcaption>At dusk</figcaption>", "<input type=\"range\""})
        EXPECT_NE(r.out.find(kept), std::string::npos) << kept << "\n" << r.out;
    EXPECT_EQ(r.out.find("<form"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("<center> element is obsolete in HTML5"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Document content looks like HTML5"), std::string::npos) << r.err;
    r = Plume("--html5 no " + page);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("<main> is not recognized!"), std::string::npos) << r.err;
}

// Of two attributes of one name a browser takes the first: so does plume,
// unless told otherwise.
TEST_F(PlumeCli, RepeatedAttributesKeepTheFirstByDefault) {
    Write("twice.html", "<title>t</title><p class=x class=\"module\">a</p>\n");
    Outcome r = Plume("--quiet yes " + Path("twice.html"));
    EXPECT_NE(r.out.find("<p class=\"x\">"), std::string::npos) << r.out;
    r = Plume("--quiet yes --repeated-attributes keep-last " + Path("twice.html"));
    EXPECT_NE(r.out.find("<p class=\"module\">"), std::string::npos) << r.out;
    EXPECT_NE(Plume("--help").out.find("--repeated-attributes keep-first"), std::string::npos);
}

// ---- Saves -------------------------------------------------------------------

// A save that cannot write every byte (here a file size limit, which any
// user may set, stands for a full disk) reports the path and the reason,
// gives status 2 and leaves the page exactly as it was, with nothing left
// beside it; the link to the page stays a link.
TEST_F(PlumeCli, AFailedSaveLeavesThePageAsItWas) {
    const std::string page = BigPage(200000);
    Write("page.html", page);
    ASSERT_EQ(chmod(Path("page.html").c_str(), 0640), 0);
    ASSERT_EQ(symlink("page.html", Path("link.html").c_str()), 0);
    const std::vector<std::string> before = Names();
    for (const char* args : {"--modify link.html", "--modify page.html", "-o page.html page.html"}) {
        // The signal the limit raises is ignored, so the write fails instead.
        Outcome r = Shell("cd " + dir_ + " && trap '' XFSZ && ulimit -f 64 && exec PLUME " + args);
        EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
        const std::string target = std::string(args).find("link") != std::string::npos ? "link.html" : "page.html";
        EXPECT_NE(r.err.find("can't write \"" + target + "\": "), std::string::npos) << args << "\n" << r.err;
        EXPECT_EQ(Read(Path("page.html")), page) << args;
        EXPECT_EQ(Names(), before) << args;
    }
    struct stat st;
    ASSERT_EQ(lstat(Path("link.html").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(Path("page.html").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A whole save puts the new page in the old one's place: through the link,
// with the old permissions, and with the old times under keep-time.
TEST_F(PlumeCli, AWholeSaveTakesThePlaceOfTheOldPage) {
    Write("page.html", kWarning);
    ASSERT_EQ(chmod(Path("page.html").c_str(), 0604), 0);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("page.html").c_str(), old, 0), 0);
    ASSERT_EQ(symlink(Path("page.html").c_str(), Path("link.html").c_str()), 0);
    Outcome r = Plume("--modify --keep-time yes " + Path("link.html"));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(Read(Path("page.html")).find("<b>bold</b>"), std::string::npos);
    struct stat st;
    ASSERT_EQ(lstat(Path("link.html").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(Path("page.html").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(Names(), (std::vector<std::string>{"link.html", "page.html"}));
    // A new file takes the permissions any new file gets.
    r = Shell("umask 027 && PLUME -o " + Path("new.html") + " " + Path("page.html"));
    ASSERT_EQ(stat(Path("new.html").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A full file system: a small one of its own where the system lets any
// user make one (a mount namespace), else the test says why it cannot run.
TEST_F(PlumeCli, AFullFileSystemLeavesThePageAsItWas) {
    const std::string page = BigPage(40000);
    Write("page.html", page);
    ASSERT_EQ(mkdir(Path("small").c_str(), 0755), 0);
    const std::string small = Path("small");
    Outcome probe = Shell("unshare -rm sh -c 'mount -t tmpfs -o size=64k none " + small + "'");
    if (probe.status != 0) GTEST_SKIP() << "no mount namespace here: " << probe.err;
    Outcome r = Shell("unshare -rm sh -c 'mount -t tmpfs -o size=64k none " + small + " && cp " +
                      Path("page.html") + " " + small + "/ && PLUME --modify " + small +
                      "/page.html; echo $? >" + Path("status") + "; cmp -s " + Path("page.html") + " " + small +
                      "/page.html && echo same >" + Path("same") + "; ls -A " + small + " >" + Path("left") + "'");
    EXPECT_EQ(Read(Path("status")), "2\n") << r.err;
    EXPECT_EQ(Read(Path("same")), "same\n") << r.err;
    EXPECT_EQ(Read(Path("left")), "page.html\n");
    EXPECT_NE(r.err.find("No space left on device"), std::string::npos) << r.err;
}

// Standard output and devices are written in place: a failed write is
// reported with its reason and gives status 2.
TEST_F(PlumeCli, AFailedWriteToStandardOutputOrADeviceIsAnError) {
    if (!Exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    Write("page.html", kWarning);
    for (const std::string& args : {Path("page.html"), "--jobs 2 " + Path("page.html") + " " + Path("page.html")}) {
        Outcome r = Shell("PLUME " + args + " >/dev/full");
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("can't write \"standard output\": No space left on device"), std::string::npos)
            << args << "\n" << r.err;
    }
    Outcome r;
    r = Plume("-o /dev/full " + Path("page.html"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("can't write \"/dev/full\": No space left on device"), std::string::npos) << r.err;
}

// --output-file and --error-file do what they say, on the command line and
// in a configuration file; a configuration file is UTF-8, and a bad value
// in it is an error of use after its report, as on the command line.
TEST_F(PlumeCli, OutputAndErrorFilesAndConfigurationFiles) {
    Write("page.html", kWarning);
    Outcome r = Plume("--output-file " + Path("out.html") + " --error-file " + Path("err.txt") + " " + Path("page.html"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_NE(Read(Path("out.html")).find("<b>bold</b>"), std::string::npos);
    EXPECT_NE(Read(Path("err.txt")).find("Warning: missing </b>"), std::string::npos);

    Write("files.cfg", "output-file: " + Path("cfg-out.html") + "\nerror-file: " + Path("cfg-err.txt") + "\n");
    r = Plume("--config " + Path("files.cfg") + " " + Path("page.html"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty() && r.err.empty()) << r.out << r.err;
    EXPECT_NE(Read(Path("cfg-out.html")).find("<b>bold</b>"), std::string::npos);
    EXPECT_NE(Read(Path("cfg-err.txt")).find("Warning: missing </b>"), std::string::npos);

    Write("img.html", "<title>t</title><p><img src=\"x.png\">");
    Write("alt.cfg", "alt-text: caf\xC3\xA9\n");
    r = Plume("--config " + Path("alt.cfg") + " " + Path("img.html"));
    EXPECT_NE(r.out.find("alt=\"caf\xC3\xA9\""), std::string::npos) << r.out;

    Write("clean.html", kClean);
    for (const char* text : {"wrap: abc\n", "no-such-key: 1\n"}) {
        Write("bad.cfg", text);
        r = Plume("--config " + Path("bad.cfg") + " " + Path("clean.html"));
        EXPECT_EQ(r.status, 2) << text;
        EXPECT_TRUE(r.out.empty()) << text;
        const size_t report = r.err.find("Config: ");
        const size_t refusal = r.err.find("configuration file " + Path("bad.cfg"));
        EXPECT_NE(report, std::string::npos) << r.err;
        EXPECT_NE(refusal, std::string::npos) << r.err;
        EXPECT_LT(report, refusal) << r.err;
    }
}

}  // namespace
