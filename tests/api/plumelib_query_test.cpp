// The query interface: neutral values for absent objects, option lookups and
// picks, declared tags, and walking a parsed tree and its attributes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dict/attrs.h"
#include "counting_allocator.h"
#include "dict/node.h"
#include "dict/tags.h"

namespace {

using namespace plume;
using plume::testing::DocumentTest;

// Absence is answered, not rejected: the counts give -1, so that no document can be told from a
// document without findings, whose count is 0.
TEST(QueryNeutral, AbsentObjectsGiveTheNeutralValues) {
    EXPECT_EQ(ErrorCount(nullptr), -1);
    EXPECT_EQ(WarningCount(nullptr), -1);
    EXPECT_EQ(AccessWarningCount(nullptr), -1);
    EXPECT_EQ(ConfigErrorCount(nullptr), -1);
    EXPECT_EQ(GetRoot(nullptr), nullptr);
    EXPECT_EQ(GetBody(nullptr), nullptr);
    // RootNode is also the type of a real root, so a caller can't use the type alone to tell an
    // absent node from the root.
    EXPECT_EQ(GetNodeType(nullptr), RootNode);
    EXPECT_EQ(GetNodeLine(nullptr), 0u);
    EXPECT_EQ(GetNodeName(nullptr), nullptr);
    // An absent node or attribute counts as proprietary, in line with its id being the unknown
    // one.
    EXPECT_TRUE(NodeIsProprietary(nullptr, nullptr));
    EXPECT_EQ(NodeTagId(nullptr), static_cast<uint32_t>(TagUnknown));
    EXPECT_EQ(FirstAttribute(nullptr), nullptr);
    EXPECT_EQ(AttributeId(nullptr), static_cast<uint32_t>(AttrUnknown));
    EXPECT_TRUE(AttributeIsProprietary(nullptr));
    EXPECT_FALSE(SetOptionHook(nullptr, nullptr));
    EXPECT_FALSE(SetReportFilter(nullptr, nullptr));
    EXPECT_FALSE(NodeHasText(nullptr, nullptr));
    EXPECT_STREQ(GetOptionEncodingWord(nullptr, OptOutputEncoding), "raw");
    // Zero is also the iterator's end value, so a loop of the form while (it) simply doesn't run
    // for an absent document.
    EXPECT_EQ(FirstDeclaredTag(nullptr), 0);
}

TEST_F(DocumentTest, OptionKeysAndPicks) {
    // The key is matched without regard to case: the upper-case spelling finds the same option
    // that other tests set as "wrap".
    EXPECT_EQ(OptionIdForKey("WRAP"), 2u);
    // A key nobody knows gives 93 and not an error. The same number is passed as an option id
    // further down, where it has no encoding word and yields null.
    EXPECT_EQ(OptionIdForKey("no-such-option"), 93u);
    ASSERT_TRUE(SetOptionInt(doc, OptDoctypeMode, 1));
    EXPECT_STREQ(GetOptionCurrentPick(doc, OptDoctypeMode), "auto");
    // An option whose value isn't chosen from a list has no current pick, hence null and not an
    // empty string.
    EXPECT_EQ(GetOptionCurrentPick(doc, OptWrap), nullptr);
    ASSERT_TRUE(SetOptionByKeyText(doc, "output-encoding", "latin1"));
    EXPECT_STREQ(GetOptionEncodingWord(doc, OptOutputEncoding), "latin1");
    EXPECT_EQ(GetOptionEncodingWord(doc, 93), nullptr);
}

TEST_F(DocumentTest, DeclaredTagsAreListedPerOption) {
    ASSERT_TRUE(SetOptionByKeyText(doc, "new-inline-tags", "foo, bar"));
    ASSERT_TRUE(SetOptionByKeyText(doc, "new-blocklevel-tags", "box"));
    // Collects the tags declared through one option. The iterator is passed by address, so the
    // call both returns a name and moves the position on; the declared tags form one sequence, and
    // the option id selects from it.
    auto names = [&](uint32_t opt) {
        std::vector<std::string> out;
        OptionIterator it = FirstDeclaredTag(doc);
        while (it) {
            const char* name = NextDeclaredTagForOption(doc, opt, &it);
            // This check has to come before the push: building a std::string from a null pointer
            // is undefined. It ends the walk when no tag of this option is left, even if the
            // iterator is not yet zero.
            if (!name) break;
            out.push_back(name);
        }
        // Sorting keeps the test independent of the order in which the dictionary lists its tags:
        // "foo, bar" was declared, and bar, foo is compared.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(names(OptNewInlineTags), (std::vector<std::string>{"bar", "foo"}));
    EXPECT_EQ(names(OptNewBlocklevelTags), (std::vector<std::string>{"box"}));
    EXPECT_TRUE(names(OptNewEmptyTags).empty());
    // An option that declares no tags gives an empty list, although the document does hold
    // declared tags at this point.
    EXPECT_TRUE(names(OptWrap).empty());
}

TEST_F(DocumentTest, TreeWalkAndNodeQueries) {
    // Warnings are expected here and give a status above zero, so the check rules out negative
    // results alone.
    ASSERT_GE(ParseStringValue(doc, "<p class=a foo=b>text <marquee>m</marquee><blink2>x</blink2></p>"), 0);
    Node* body = GetBody(doc);
    ASSERT_NE(body, nullptr);
    Node* p = GetFirstChild(body);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(GetNodeName(p), "p");
    EXPECT_EQ(GetParent(p), body);
    EXPECT_FALSE(NodeIsProprietary(doc, p));
    EXPECT_EQ(NodeTagId(p), static_cast<uint32_t>(TagP));

    // Attributes are chained in the order the page wrote them: class first, then foo.
    AttrValue* cls = FirstAttribute(p);
    ASSERT_NE(cls, nullptr);
    EXPECT_STREQ(AttributeName(cls), "class");
    EXPECT_STREQ(AttributeValue(cls), "a");
    EXPECT_FALSE(AttributeIsProprietary(cls));
    AttrValue* foo = NextAttribute(cls);
    ASSERT_NE(foo, nullptr);
    EXPECT_EQ(AttributeId(foo), static_cast<uint32_t>(AttrUnknown));
    EXPECT_TRUE(AttributeIsProprietary(foo));

    Node* text = GetFirstChild(p);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(GetNodeType(text), TextNode);
    EXPECT_FALSE(NodeIsProprietary(doc, text));
    EXPECT_TRUE(NodeHasText(doc, text));
    Node* marquee = GetNextSibling(text);
    ASSERT_NE(marquee, nullptr);
    // Proprietary doesn't mean unknown: marquee stays in the tree because the dictionary has it,
    // and is still reported as proprietary.
    EXPECT_TRUE(NodeIsProprietary(doc, marquee));
    EXPECT_EQ(GetPrevSibling(marquee), text);
    // The parse drops an element no dictionary knows; one made without a
    // TagDef counts as proprietary, whatever its node type says.
    Node* stray = CreateNode(doc, nullptr);
    // The type is set by hand because this node doesn't come from the parse. SetElementName then
    // gives it a name without looking up a TagDef, which the null tag below confirms.
    stray->type = StartTag;
    SetElementName(doc, stray, "blink2");
    EXPECT_EQ(stray->tag, nullptr);
    EXPECT_TRUE(NodeIsProprietary(doc, stray));
    EXPECT_EQ(NodeTagId(stray), static_cast<uint32_t>(TagUnknown));
    for (NodeType type : {EndTag, StartEndTag, SectionTag, AspTag, JsteTag, PhpTag}) {
        stray->type = type;
        EXPECT_TRUE(NodeIsProprietary(doc, stray)) << type;
    }
    // The same node without a TagDef is no longer proprietary once its type is one that carries no
    // element, such as text or a comment. The type is therefore weighed together with the missing
    // TagDef.
    for (NodeType type : {RootNode, DocTypeTag, CommentTag, ProcInsTag, TextNode, CDATATag, XmlDecl}) {
        stray->type = type;
        EXPECT_FALSE(NodeIsProprietary(doc, stray)) << type;
    }
    // The node was never linked into the tree, so releasing the document's tree would not reach
    // it; it must be given back here.
    ReleaseNodeChain(doc, stray);

    // A walk from the root reaches every node the parse built.
    size_t count = 0;
    // An explicit stack replaces recursion. Children are pushed first to last and popped last to
    // first, which doesn't matter for a count.
    std::vector<Node*> stack{GetRoot(doc)};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        ++count;
        for (Node* c = GetFirstChild(n); c; c = GetNextSibling(c)) stack.push_back(c);
    }
    // A floor and not an exact number, so that further nodes implied by the parse don't break the
    // test.
    EXPECT_GE(count, 8u);

    Buffer out;
    BufferInit(&out);
    ASSERT_TRUE(NodeGetText(doc, p, &out));
    // The text is taken by its length, without relying on a zero after the last byte.
    std::string printed(reinterpret_cast<const char*>(out.bp), out.length);
    // The page wrote class=a without quotes; the printer adds them.
    EXPECT_NE(printed.find("<p class=\"a\""), std::string::npos) << printed;
    BufferFree(&out);
    EXPECT_FALSE(NodeGetText(doc, nullptr, &out));
}

}  // namespace
