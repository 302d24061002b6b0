// The mapped-file source: reads across window boundaries, un-get inside and
// across windows, the end test, empty and tiny files, the byte echo trace,
// and parsing a file named by path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/counting_allocator.h"
#include <plume/io.h>
#include <plume/trace.h>
#include "io/buffio.h"
#include "config/config.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "access/access.h"
#include "print/pprint.h"
#include "io/mappedio.h"
#include "api/pipeline.h"

using namespace plume;
using plume::testing::CountingAllocator;
using plume::testing::DocumentTest;

namespace {

// A temporary file with the given bytes; removed at the end.
class TempFile {
public:
    explicit TempFile(const std::string& bytes) {
        char name[] = "/tmp/plume-mapped-XXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        path_ = name;
        if (!bytes.empty()) {
            EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        }
        close(fd);
    }
    ~TempFile() { unlink(path_.c_str()); }
    int Open() const { return open(path_.c_str(), O_RDONLY); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string Pattern(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

std::string ReadAll(InputSource* src) {
    std::string out;
    for (int b; (b = SourceGetByte(src)) != ByteEndOfStream;) out.push_back(static_cast<char>(b));
    return out;
}

class MappedSourceTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetTraceFlags(0);
        EXPECT_EQ(alloc.LiveBlocks(), 0u);
    }
    CountingAllocator alloc;
};

TEST_F(MappedSourceTest, ReadsAcrossWindowsAndEnds) {
    for (size_t size : {1u, 15u, 16u, 17u, 33u, 100u}) {
        SCOPED_TRACE(size);
        TempFile file(Pattern(size));
        InputSource src;
        ASSERT_EQ(NewMappedSourceWindow(&alloc, &src, file.Open(), 16), 0);
        EXPECT_FALSE(SourceAtEnd(&src));
        EXPECT_EQ(ReadAll(&src), Pattern(size));
        EXPECT_TRUE(SourceAtEnd(&src));
        EXPECT_EQ(SourceGetByte(&src), ByteEndOfStream);
        ReleaseMappedSource(&src, true);
    }
}

TEST_F(MappedSourceTest, SystemWindowOfOneGranulePlusOne) {
    const uint32_t g = MappedGranularity();
    TempFile file(Pattern(g + 1));
    InputSource src;
    ASSERT_EQ(NewMappedSource(&alloc, &src, file.Open()), 0);
    std::string got;
    for (uint32_t i = 0; i < g; ++i) got.push_back(static_cast<char>(SourceGetByte(&src)));
    int first = SourceGetByte(&src);  // first byte of the second window
    EXPECT_EQ(first, Pattern(g + 1)[g]);
    SourceUngetByte(&src, static_cast<uint8_t>(first));
    EXPECT_FALSE(SourceAtEnd(&src));
    EXPECT_EQ(SourceGetByte(&src), first);
    EXPECT_EQ(SourceGetByte(&src), ByteEndOfStream);
    EXPECT_EQ(got + static_cast<char>(first), Pattern(g + 1));
    ReleaseMappedSource(&src, true);
}

TEST_F(MappedSourceTest, UngetReallyGivesBackAcrossWindowsAndAtTheEnd) {
    const std::string text = Pattern(40);
    TempFile file(text);
    InputSource src;
    ASSERT_EQ(NewMappedSourceWindow(&alloc, &src, file.Open(), 16), 0);
    for (int i = 0; i < 17; ++i) SourceGetByte(&src);
    // Back over the window boundary, two bytes, then forward again.
    SourceUngetByte(&src, static_cast<uint8_t>(text[16]));
    SourceUngetByte(&src, static_cast<uint8_t>(text[15]));
    EXPECT_EQ(SourceGetByte(&src), text[15]);
    EXPECT_EQ(SourceGetByte(&src), text[16]);
    EXPECT_EQ(ReadAll(&src), text.substr(17));
    // After the end, the last byte given back is seen by the end test.
    EXPECT_TRUE(SourceAtEnd(&src));
    SourceUngetByte(&src, static_cast<uint8_t>(text[39]));
    EXPECT_FALSE(SourceAtEnd(&src));
    EXPECT_EQ(SourceGetByte(&src), text[39]);
    EXPECT_TRUE(SourceAtEnd(&src));
    ReleaseMappedSource(&src, true);
}

TEST_F(MappedSourceTest, TinyFilesReadWholeAfterGivingBack) {
    // What a byte-order-mark check does to a file of one or two bytes.
    for (const std::string& text : {std::string("x"), std::string("xy")}) {
        TempFile file(text);
        InputSource src;
        ASSERT_EQ(NewMappedSource(&alloc, &src, file.Open()), 0);
        std::string read = ReadAll(&src);
        for (size_t i = read.size(); i-- > 0;) SourceUngetByte(&src, static_cast<uint8_t>(read[i]));
        EXPECT_FALSE(SourceAtEnd(&src));
        EXPECT_EQ(ReadAll(&src), text);
        ReleaseMappedSource(&src, true);
    }
}

TEST_F(MappedSourceTest, EmptyFileIsAnEmptySource) {
    TempFile file("");
    InputSource src;
    ASSERT_EQ(NewMappedSource(&alloc, &src, file.Open()), 0);
    EXPECT_TRUE(SourceAtEnd(&src));
    EXPECT_EQ(SourceGetByte(&src), ByteEndOfStream);
    ReleaseMappedSource(&src, true);
}

TEST_F(MappedSourceTest, RefusesWhatCannotBeMapped) {
    InputSource src{};
    EXPECT_EQ(NewMappedSource(&alloc, &src, -1), -1);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(NewMappedSource(&alloc, &src, fds[0]), -1);  // not a regular file
    EXPECT_EQ(src.data, nullptr);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(MappedSourceTest, ByteEchoIsSilentByDefaultAndExactWhenOn) {
    const std::string text = Pattern(20);
    TempFile file(text);
    for (bool on : {false, true}) {
        SetTraceFlags(on ? static_cast<uint32_t>(TraceMappedBytes) : 0u);
        InputSource src;
        ASSERT_EQ(NewMappedSourceWindow(&alloc, &src, file.Open(), 8), 0);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(SourceGetByte(&src), 'a');
        EXPECT_EQ(SourceGetByte(&src), 'b');
        SourceUngetByte(&src, 'b');
        std::string rest = ReadAll(&src);
        std::fflush(stdout);
        std::string echoed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(rest, text.substr(1));
        // Every byte returned, in order; the one given back twice.
        EXPECT_EQ(echoed, on ? "ab" + text.substr(1) : "");
        ReleaseMappedSource(&src, true);
    }
}

class ParseMappedFileTest : public DocumentTest {};

TEST_F(ParseMappedFileTest, MissingFileIsMinusTwoWithOneError) {
    const int32_t errors = doc->errorCount;
    EXPECT_EQ(ParseMappedFile(doc, "/nonexistent/plume/no-such-file.html"), -2);
    EXPECT_EQ(doc->errorCount, errors + 1);
}

TEST_F(ParseMappedFileTest, EmptyFileIsAnEmptyDocument) {
    TempFile file("");
    EXPECT_GE(ParseMappedFile(doc, file.path().c_str()), 0);
    EXPECT_EQ(doc->docIn, nullptr);
}

// A named pipe without a writer cannot be mapped: -12 at once, with no
// report, instead of waiting in the open for a writer that may never come.
TEST_F(ParseMappedFileTest, NamedPipeIsRefusedWithoutWaiting) {
    char dir[] = "/tmp/plume-fifo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/pipe";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int32_t errors = doc->errorCount;
    alarm(60);  // a blocking open ends the test here instead of hanging
    EXPECT_EQ(ParseMappedFile(doc, path.c_str()), -12);
    alarm(0);
    EXPECT_EQ(doc->errorCount, errors);
    unlink(path.c_str());
    rmdir(dir);
}

TEST_F(ParseMappedFileTest, KeepTimeSavesTheFileTimes) {
    TempFile file("<p>x</p>");
    doc->savedFileTimes[0] = doc->savedFileTimes[1] = 42;
    EXPECT_GE(ParseMappedFile(doc, file.path().c_str()), 0);
    EXPECT_EQ(doc->savedFileTimes[0], 0);  // cleared without "keep-time"
    // Taken after a first read, so that the access time no longer moves.
    struct stat st;
    ASSERT_EQ(stat(file.path().c_str(), &st), 0);
    SetBoolValue(doc, OptKeepTime, true);
    EXPECT_GE(ParseMappedFile(doc, file.path().c_str()), 0);
    EXPECT_EQ(doc->savedFileTimes[0], static_cast<int64_t>(st.st_atime));
    EXPECT_EQ(doc->savedFileTimes[1], static_cast<int64_t>(st.st_mtime));
}

}  // namespace
