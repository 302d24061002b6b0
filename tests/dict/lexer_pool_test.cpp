// The node pool keeps every node of a Document within the reach of a node
// link: an allocator that hands out a block too far from the others has it
// refused as memory, and no link is ever made across the gap.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <cstring>
#include <string>

#include <plume/pipeline.h>
#include <plume/plume.h>

#include "counting_allocator.h"
#include "base/document.h"
#include "dict/tags.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "access/access.h"
#include "print/pprint.h"
#include "dict/node.h"
#include "parser/parser.h"

namespace plume {
namespace {

using testing::AllocatorPanic;

// Serves blocks from one window of a reserved range until told to switch,
// then from a second window 16 GB further on. Blocks are never reused: the
// whole range goes when the allocator does.
class FarAllocator : public Allocator {
public:
    static constexpr uint64_t kGap = uint64_t(16) << 30;
    static constexpr size_t kWindow = size_t(64) << 20;

    FarAllocator() {
        static const AllocatorVtbl table = {DoAllocate, DoReallocate, DoFree, DoPanic};
        vtbl = &table;
        range_ = mmap(nullptr, kGap + kWindow, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range_ == MAP_FAILED) return;
        near_ = static_cast<char*>(range_);
        far_ = near_ + kGap;
        if (mprotect(near_, kWindow, PROT_READ | PROT_WRITE) != 0 ||
            mprotect(far_, kWindow, PROT_READ | PROT_WRITE) != 0)
            Unmap();
    }
    ~FarAllocator() { Unmap(); }
    bool Ready() const { return range_ != nullptr; }
    bool UsedFarWindow() const { return farUsed_ != 0; }
    void SwitchToFarWindow() { far_now_ = true; }

private:
    void Unmap() {
        if (range_ != nullptr && range_ != MAP_FAILED) munmap(range_, kGap + kWindow);
        range_ = nullptr;
    }
    void* Take(size_t size) {
        // Each block keeps its size before it, for Reallocate.
        const size_t whole = (size + 2 * sizeof(size_t) + 15) / 16 * 16;
        const bool far = far_now_;
        size_t& used = far ? farUsed_ : nearUsed_;
        if (whole > kWindow - used) return nullptr;
        char* block = (far ? far_ : near_) + used;
        used += whole;
        std::memcpy(block, &size, sizeof size);
        return block + 2 * sizeof(size_t);
    }
    static void* DoAllocate(Allocator* self, size_t size) {
        void* block = static_cast<FarAllocator*>(self)->Take(size);
        if (block == nullptr) DoPanic(self, "Out of memory!");
        return block;
    }
    static void* DoReallocate(Allocator* self, void* block, size_t size) {
        void* moved = DoAllocate(self, size);
        if (block != nullptr) {
            size_t old;
            std::memcpy(&old, static_cast<char*>(block) - 2 * sizeof(size_t), sizeof old);
            std::memcpy(moved, block, old < size ? old : size);
        }
        return moved;
    }
    static void DoFree(Allocator*, void*) {}
    static void DoPanic(Allocator*, const char* message) { throw AllocatorPanic(message); }

    bool far_now_ = false;
    void* range_ = nullptr;
    char* near_ = nullptr;
    char* far_ = nullptr;
    size_t nearUsed_ = 0;
    size_t farUsed_ = 0;
};

// Enough elements that the node pool asks for several blocks.
std::string ManyElements() {
    std::string html = "<html><body>";
    for (int i = 0; i < 2000; ++i) html += "<p>x <b>y</b></p>";
    return html;
}

TEST(NodePoolSpan, BlocksWithinReachAreUsed) {
    FarAllocator alloc;
    if (!alloc.Ready()) GTEST_SKIP() << "no room to reserve the address range";
    Document* doc = CreateDocumentWithAllocator(&alloc);
    SetReportFilter(doc, [](Document*, int32_t, uint32_t, uint32_t, const char*) { return false; });
    EXPECT_GE(ParseStringValue(doc, ManyElements().c_str()), 0);
    EXPECT_TRUE(VerifyTreeLinks(doc->root));
    ReleaseDocument(doc);
    EXPECT_FALSE(alloc.UsedFarWindow());
}

TEST(NodePoolSpan, ABlockOutOfReachIsRefusedAsMemory) {
    // The Document and its root's node block come from the near window,
    // every later block from the far one: the first far node block is
    // refused.
    FarAllocator alloc;
    if (!alloc.Ready()) GTEST_SKIP() << "no room to reserve the address range";
    Document* doc = CreateDocumentWithAllocator(&alloc);
    alloc.SwitchToFarWindow();
    SetReportFilter(doc, [](Document*, int32_t, uint32_t, uint32_t, const char*) { return false; });
    try {
        ParseStringValue(doc, ManyElements().c_str());
        ADD_FAILURE() << "a node block 16 GB away was accepted";
    } catch (const AllocatorPanic& panic) {
        EXPECT_STREQ(panic.what(), "Out of memory!");
    }
    EXPECT_TRUE(alloc.UsedFarWindow());
    // The half-built Document goes with the allocator's range.
}

}  // namespace
}  // namespace plume
