// Document creation and release.
#include <cstring>

#include "base/alloc.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "dict/node.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"

namespace plume {
namespace {

using testing::CountingAllocator;
using testing::DocumentTest;

// The Document holds the pointer to its allocator, so it has to outlive the other blocks on
// release: first to be allocated, last to be freed.
TEST(DocumentLifecycle, TheDocumentIsTheFirstAndLastBlock) {
    CountingAllocator alloc;
    Document* doc = CreateDocumentWithAllocator(&alloc);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(alloc.FirstAllocated(), doc);
    EXPECT_EQ(doc->allocator, &alloc);
    EXPECT_EQ(alloc.panicCalls, 0u);
    ReleaseDocument(doc);
    EXPECT_EQ(alloc.LastFreed(), static_cast<const void*>(doc));
    EXPECT_EQ(alloc.LiveBlocks(), 0u);
}

// A fresh document already has a root node, but no children, lexer, input or output. Its counts
// are 0, unlike the -1 given for a null document.
TEST_F(DocumentTest, NewDocumentIsEmpty) {
    EXPECT_EQ(doc->root->type, RootNode);
    EXPECT_EQ(doc->root->firstChild, nullptr);
    EXPECT_EQ(doc->lexer, nullptr);
    EXPECT_EQ(doc->docIn, nullptr);
    EXPECT_EQ(doc->docOut, nullptr);
    EXPECT_EQ(doc->errorCount, 0);
    EXPECT_EQ(doc->warningCount, 0);
    EXPECT_EQ(doc->accessFlags, 0u);
    EXPECT_EQ(doc->clientData, nullptr);
    EXPECT_EQ(doc->declaredDoctype, nullptr);
    EXPECT_EQ(doc->savedFileTimes[0], 0);
    EXPECT_EQ(doc->savedFileTimes[1], 0);
    // The tag dictionary block is ready: the XML TagDef exists.
    ASSERT_NE(doc->tagDict.xmlTags, nullptr);
}

TEST_F(DocumentTest, ReleaseFreesWhatTheDocumentGathered) {
    // Taken from the document's own allocator, as ReleaseDocument will hand it back there. The
    // identifier has 25 characters, so with its zero it needs 26 of the 32 bytes.
    doc->declaredDoctype = static_cast<char*>(DocAlloc(doc, 32));
    std::strcpy(doc->declaredDoctype, "-//W3C//DTD HTML 4.01//EN");
    // TearDown releases and checks that nothing is left.
}

TEST_F(DocumentTest, SeveralDocumentsShareOneAllocator) {
    Document* second = NewDocument();
    EXPECT_NE(second, doc);
    // Sharing an allocator doesn't mean sharing a dictionary: the XML TagDef of one document is a
    // different block from that of the other.
    EXPECT_NE(second->tagDict.xmlTags, doc->tagDict.xmlTags);
}

TEST(DocumentLifecycle, AbsentArguments) {
    ReleaseDocument(nullptr);
    // The pointer value 1 is no valid object; it merely has to be non-null, since there is no
    // document to store it in.
    SetClientData(nullptr, reinterpret_cast<void*>(1));
    EXPECT_EQ(GetClientData(nullptr), nullptr);
    // No allocator: the default one.
    Document* doc = CreateDocumentWithAllocator(nullptr);
    EXPECT_EQ(doc->allocator, DefaultAllocator());
    ReleaseDocument(doc);
}

TEST_F(DocumentTest, ClientDataIsStoredAndReturned) {
    int value = 0;
    // The address of a local variable is stored, so the document must treat it as an opaque
    // pointer that it doesn't own.
    SetClientData(doc, &value);
    EXPECT_EQ(GetClientData(doc), &value);
    SetClientData(doc, nullptr);
    EXPECT_EQ(GetClientData(doc), nullptr);
}

TEST(DocumentLifecycle, ReleaseDate) { EXPECT_STREQ(ReleaseDate(), "6 November 2007"); }

// Every request of the creation refused in turn: each refusal reaches the
// Panic (nothing goes on with a null block), and the one after the last
// request lets creation finish.
TEST(DocumentLifecycle, EveryCreationRequestCanBeRefused) {
    // A first, undisturbed run counts the requests, so the loop below adapts when creation starts
    // to need more or fewer blocks.
    uint64_t requests = 0;
    {
        CountingAllocator probe;
        ReleaseDocument(CreateDocumentWithAllocator(&probe));
        requests = probe.Requests();
    }
    ASSERT_GE(requests, 1u);
    // With 5 requests, for example, n runs from 1 to 6: runs 1 to 5 end in the Panic, and run 6
    // refuses a request that creation never makes, so it succeeds.
    for (uint64_t n = 1; n <= requests + 1; ++n) {
        CountingAllocator alloc;
        alloc.RefuseRequest(n);
        Document* doc = nullptr;
        // The test allocator's Panic throws, which is how control leaves the creation without
        // returning to the code that asked for the block.
        try {
            doc = CreateDocumentWithAllocator(&alloc);
        } catch (const testing::AllocatorPanic& panic) {
            EXPECT_STREQ(panic.what(), "Out of memory!");
            EXPECT_LE(n, requests);
            continue;  // the half-made Document is freed with the allocator
        }
        // Together with the check in the handler this pins both directions: a refusal within the
        // counted requests must panic, and one beyond them must not.
        EXPECT_GT(n, requests);
        ReleaseDocument(doc);
        EXPECT_EQ(alloc.LiveBlocks(), 0u);
    }
}

#ifndef NDEBUG
// The checks are assertions, hence the NDEBUG guard around the test. Each statement runs in a
// child process, and the text is matched against what the assertion prints, so rewording the
// condition in ReleaseDocument breaks this test.
TEST(DocumentLifecycleDeathTest, ReleaseDuringAParseOrSaveIsAProgrammingError) {
    EXPECT_DEATH(
        {
            Document* doc = CreateDocument();
            doc->docIn = reinterpret_cast<StreamIn*>(doc);
            ReleaseDocument(doc);
        },
        "doc->docIn == NULL");
    // A new document has a null docIn, so here docOut is the one pointer that can trip an
    // assertion. The Document's own address serves as a convenient non-null value.
    EXPECT_DEATH(
        {
            Document* doc = CreateDocument();
            doc->docOut = reinterpret_cast<StreamOut*>(doc);
            ReleaseDocument(doc);
        },
        "doc->docOut == NULL");
}
#endif

}  // namespace
}  // namespace plume
