// UTF-8 codec: decoding from texts and sources, encoding into buffers and
// sinks, the text operations, the surrogate operations and the traces.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <plume/io.h>
#include <plume/trace.h>
#include "io/buffio.h"
#include "io/utf8.h"

using namespace plume;

namespace {

// Expected outcome of one decode. `value` is checked on failures too, so those rows pin the raw
// bits the decoder had gathered when it gave up, and `count` includes the lead byte.
struct DecodeCase {
    std::vector<uint8_t> bytes;
    int result;
    Char value;
    int32_t count;
};

// Decoding from a NUL-terminated text: the lead byte, then the rest.
int DecodeText(const std::vector<uint8_t>& bytes, Char* value, int32_t* count) {
    // The copy gains a terminating NUL because the decoder is given no length: a truncated
    // sequence has to meet a byte that cannot continue it. It also keeps `text.data() + 1`
    // readable when the case is a single byte.
    std::vector<uint8_t> text(bytes);
    text.push_back(0);
    return DecodeUtf8Sequence(value, text[0], text.data() + 1, nullptr, count);
}

// Rejected rows still show the arithmetic. C1 BF gives (1 << 6) | 0x3F = 0x7F, which one byte
// could hold, hence overlong. E2 82 41 stops at the letter with (2 << 6) | 2 = 0x82 and count 2,
// and E2 alone leaves just its payload bits, 2.
TEST(Utf8Decode, VectorsFromText) {
    const DecodeCase cases[] = {
        {{0x41}, 0, 0x41, 1},
        {{0xC3, 0xA9}, 0, 0xE9, 2},
        {{0xC0, 0x80}, -1, 0, 2},                 // overlong
        {{0xC1, 0xBF}, -1, 0x7F, 2},              // overlong
        {{0xE0, 0x9F, 0xBF}, -1, 0x7FF, 3},       // overlong three-byte form
        {{0xE0, 0xA0, 0x80}, 0, 0x800, 3},
        {{0xED, 0xA0, 0x80}, 0, 0xD800, 3},       // surrogate value is well formed here
        {{0xEF, 0xBF, 0xBD}, 0, 0xFFFD, 3},
        {{0xEF, 0xBF, 0xBE}, -1, 0xFFFE, 3},
        {{0xEF, 0xBF, 0xBF}, -1, 0xFFFF, 3},
        {{0xF0, 0x9F, 0x98, 0x80}, 0, 0x1F600, 4},
        {{0xF0, 0x8F, 0xBF, 0xBF}, -1, 0xFFFF, 4},  // overlong four-byte form
        {{0xF4, 0x8F, 0xBF, 0xBF}, 0, 0x10FFFF, 4},
        {{0xF4, 0x90, 0x80, 0x80}, -1, 0x110000, 4},
        {{0xF8, 0x88, 0x80, 0x80, 0x80}, -1, 0x200000, 5},
        {{0xFC, 0x84, 0x80, 0x80, 0x80, 0x80}, -1, 0x4000000, 6},
        {{0x80}, -1, 0x80, 1},
        {{0xBF}, -1, 0xBF, 1},
        {{0xFE}, -1, 0xFE, 1},
        {{0xFF}, -1, 0xFF, 1},
        {{0xE2, 0x82, 0x41}, -1, 0x82, 2},        // letter A ends the sequence early
        {{0xE2}, -1, 0x2, 1},                     // NUL ends it
    };
    for (const DecodeCase& c : cases) {
        Char value = 0;
        int32_t count = 0;
        int result = DecodeText(c.bytes, &value, &count);
        // The cast to int makes the stream print the byte as a number; a uint8_t would come out as
        // a character.
        SCOPED_TRACE(::testing::Message() << "first byte 0x" << std::hex << int(c.bytes[0])
                                          << " length " << c.bytes.size());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(count, c.count);
    }
}

TEST(Utf8Decode, EndOfStreamAndNoFollowingBytes) {
    Char value = 0;
    int32_t count = 0;
    // The end marker passes through as a successful decode of one unit, so a caller has to compare
    // the value with EndOfStream and not rely on the result.
    EXPECT_EQ(DecodeUtf8Sequence(&value, EndOfStream, nullptr, nullptr, &count), 0);
    EXPECT_EQ(value, EndOfStream);
    EXPECT_EQ(count, 1);
    // Neither text nor source: a multi-byte lead is an error of one byte.
    EXPECT_EQ(DecodeUtf8Sequence(&value, 0xC3, nullptr, nullptr, &count), -1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(DecodeUtf8Sequence(&value, 0x7A, nullptr, nullptr, &count), 0);
    EXPECT_EQ(value, 0x7Au);
}

TEST(Utf8Decode, FromSourceGivesBackTheByteThatEndedTheSequence) {
    uint8_t bytes[] = {0x82, 0x41, 0x42};  // after a lead E2
    Buffer b;
    BufferInit(&b);
    BufferAttach(&b, bytes, sizeof bytes);
    InputSource src;
    InitBufferSource(&src, &b);
    Char value = 0;
    int32_t count = 0;
    EXPECT_EQ(DecodeUtf8Sequence(&value, 0xE2, nullptr, &src, &count), -1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(value, 0x82u);
    EXPECT_EQ(SourceGetByte(&src), 0x41);  // the A was given back

    // A lead byte followed at once by a letter: count 1, the letter given back.
    uint8_t letter[] = {0x41, 0x42};
    BufferAttach(&b, letter, sizeof letter);
    InitBufferSource(&src, &b);
    EXPECT_EQ(DecodeUtf8Sequence(&value, 0xE2, nullptr, &src, &count), -1);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(SourceGetByte(&src), 0x41);

    // A source that ends inside the sequence: no error from the end itself,
    // the short value then fails the well-formed check.
    uint8_t tail[] = {0x82};
    BufferAttach(&b, tail, sizeof tail);
    InitBufferSource(&src, &b);
    EXPECT_EQ(DecodeUtf8Sequence(&value, 0xE2, nullptr, &src, &count), -1);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(SourceAtEnd(&src));

    // The complete form: (2 << 12) | (2 << 6) | 0x2C = 0x20AC. The lead already says how many
    // bytes follow, so 7A is still the next byte of the source.
    uint8_t good[] = {0x82, 0xAC, 0x7A};
    BufferAttach(&b, good, sizeof good);
    InitBufferSource(&src, &b);
    EXPECT_EQ(DecodeUtf8Sequence(&value, 0xE2, nullptr, &src, &count), 0);
    EXPECT_EQ(value, 0x20ACu);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(SourceGetByte(&src), 0x7A);
    // The buffer was only attached to local arrays, so it is detached here, unlike the sink buffer
    // in the encoding test, which is freed.
    BufferDetach(&b);
}

// Expected outcome of one encode. `bytes` is what the caller's buffer must hold even when the
// result is -1; it is empty only for a value beyond the 31 bits that six bytes can carry.
struct EncodeCase {
    Char value;
    int result;
    std::vector<uint8_t> bytes;
};

TEST(Utf8Encode, Vectors) {
    const EncodeCase cases[] = {
        {0x41, 0, {0x41}},
        {0xE9, 0, {0xC3, 0xA9}},
        {0x7FF, 0, {0xDF, 0xBF}},
        {0x20AC, 0, {0xE2, 0x82, 0xAC}},
        {0xD800, 0, {0xED, 0xA0, 0x80}},
        {0xFFFE, -1, {0xEF, 0xBF, 0xBE}},
        {0xFFFF, -1, {0xEF, 0xBF, 0xBF}},
        {0x10FFFF, 0, {0xF4, 0x8F, 0xBF, 0xBF}},
        {0x110000, -1, {0xF4, 0x90, 0x80, 0x80}},
        {0x200000, -1, {0xF8, 0x88, 0x80, 0x80, 0x80}},
        {0x7FFFFFFF, -1, {0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}},
        {0x80000000, -1, {}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "U+" << std::hex << c.value);
        uint8_t buf[8] = {};
        // Starting at -1 proves that the encoder sets the count itself, including the 0 expected
        // for 0x80000000.
        int32_t count = -1;
        Buffer sinkBuf;
        BufferInit(&sinkBuf);
        OutputSink sink;
        InitBufferSink(&sink, &sinkBuf);
        EXPECT_EQ(EncodeUtf8Sequence(c.value, buf, &sink, &count), c.result);
        // This has to be fatal: `count` bounds the range read from `buf` next, and a wrong one
        // could run past its eight bytes.
        ASSERT_EQ(count, static_cast<int32_t>(c.bytes.size()));
        EXPECT_EQ(std::vector<uint8_t>(buf, buf + count), c.bytes);
        // Only an error-free sequence reaches the sink.
        EXPECT_EQ(sinkBuf.length, c.result == 0 ? c.bytes.size() : 0u);
        BufferFree(&sinkBuf);
    }
}

TEST(Utf8Text, GetAndPut) {
    Char v = 0;
    // The return value is the number of bytes after the first, so C3 A9 gives 1 and a single byte
    // gives 0. A caller's loop still has to step over the lead itself.
    EXPECT_EQ(GetUtf8Char("\xC3\xA9x", &v), 1);
    EXPECT_EQ(v, 0xE9u);
    // The literal is split because a hex escape takes every hex digit that follows, and the A
    // would otherwise join \x82.
    EXPECT_EQ(GetUtf8Char("\xE2\x82" "A", &v), 1);  // error of count 2
    EXPECT_EQ(v, ReplacementChar);
    EXPECT_EQ(GetUtf8Char("\x80", &v), 0);
    EXPECT_EQ(v, ReplacementChar);
    EXPECT_EQ(GetUtf8Char("", &v), 0);
    EXPECT_EQ(v, 0u);

    char buf[8] = {};
    EXPECT_EQ(PutUtf8Char(buf, 0x20AC) - buf, 3);
    EXPECT_STREQ(buf, "\xE2\x82\xAC");
    // Zeroing supplies the terminator EXPECT_STREQ needs; PutUtf8Char returns the end of what it
    // wrote and adds no NUL, as the guard byte below shows.
    std::memset(buf, 0, sizeof buf);
    EXPECT_EQ(PutUtf8Char(buf, 0xFFFF) - buf, 3);
    EXPECT_STREQ(buf, "\xEF\xBF\xBD");
    // The caller needs room only for what is written: a failed 6-byte form
    // still writes just the 3 bytes of U+FFFD.
    char guard[4] = {'.', '.', '.', '#'};
    EXPECT_EQ(PutUtf8Char(guard, 0x7FFFFFFF) - guard, 3);
    EXPECT_EQ(guard[3], '#');
}

TEST(Utf16, Surrogates) {
    Char hi = 0, lo = 0;
    // 0x1F600 - 0x10000 = 0xF600. Its upper ten bits, 0x3D, are added to 0xD800 and its lower ten,
    // 0x200, to 0xDC00.
    EXPECT_TRUE(SplitSurrogates(0x1F600, &hi, &lo));
    EXPECT_EQ(hi, 0xD83Du);
    EXPECT_EQ(lo, 0xDE00u);
    EXPECT_EQ(CombineSurrogates(hi, lo), 0x1F600u);
    // The 7 is a marker: after four refusals `hi` must still hold it, so a failed split leaves it
    // untouched. Refused are noncharacters ending in FFFE or FFFF, a value below 0x10000, and a
    // null output pointer.
    hi = lo = 7;
    EXPECT_FALSE(SplitSurrogates(0x1FFFF, &hi, &lo));
    EXPECT_FALSE(SplitSurrogates(0x10FFFE, &hi, &lo));
    EXPECT_FALSE(SplitSurrogates(0xFFFF, &hi, &lo));
    EXPECT_FALSE(SplitSurrogates(0x10000, &hi, nullptr));
    EXPECT_EQ(hi, 7u);
    EXPECT_TRUE(SplitSurrogates(0x10FFFD, &hi, &lo));
    EXPECT_EQ(hi, 0xDBFFu);
    EXPECT_EQ(lo, 0xDFFDu);
    EXPECT_TRUE(IsHighSurrogate(0xD800) && IsHighSurrogate(0xDBFF) && !IsHighSurrogate(0xDC00));
    EXPECT_TRUE(IsLowSurrogate(0xDC00) && IsLowSurrogate(0xDFFF) && !IsLowSurrogate(0xE000));
    // This is a range check only: 0x10FFFF passes although it is a noncharacter, the kind
    // SplitSurrogates refuses above.
    EXPECT_TRUE(IsUtf16Encodable(0x10FFFF) && !IsUtf16Encodable(0x110000));
    EXPECT_TRUE(NeedsSurrogates(0x10000) && !NeedsSurrogates(0xFFFF));
}

// The trace flags outlive a single test, so they are cleared after each one, even one that failed,
// to keep trace output away from later tests.
class Utf8Trace : public ::testing::Test {
protected:
    void TearDown() override { SetTraceFlags(0); }
};

TEST_F(Utf8Trace, SilentByDefault) {
    SetTraceFlags(0);
    ::testing::internal::CaptureStderr();
    Char v;
    int32_t count;
    char buf[8];
    GetUtf8Char("\xE2\x82" "A", &v);
    PutUtf8Char(buf, 0x110000);
    // All three calls fail on purpose, since only errors would be traced. This one also runs
    // without buffer or sink and needs just the count.
    EncodeUtf8Sequence(0xFFFF, nullptr, nullptr, &count);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST_F(Utf8Trace, ExactLinesWhenOn) {
    SetTraceFlags(TraceUtf8);
    Char v;
    char buf[8];
    ::testing::internal::CaptureStderr();
    // One failure gives two lines, first from the decoder with the bytes it read, then from the
    // text operation. Both name the raw value 0x82, not the replacement character the caller
    // receives.
    GetUtf8Char("\xE2\x82" "A", &v);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "UTF-8 decoding error of 2 bytes : 0xe2 0x82  = U+0082\n"
              "pprint UTF-8 decoding error for U+82 : \n");
    ::testing::internal::CaptureStderr();
    PutUtf8Char(buf, 0x110000);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "UTF-8 encoding error for U+110000 : 0xf4 0x90 0x80 0x80 \n"
              "pprint UTF-8 encoding error for U+110000 : \n");
    // The trace switch does not change any result.
    EXPECT_EQ(GetUtf8Char("\xC3\xA9", &v), 1);
    EXPECT_EQ(v, 0xE9u);
}

}  // namespace
