// The attribute dictionary: the table, name lookups through the hash,
// versions per element and the check of one attribute, the attribute-list
// operations, repeated attributes, sorting, and anchors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <plume/plume.h>
#include "base/alloc.h"
#include "dict/attrs.h"
#include "config/config.h"
#include "counting_allocator.h"
#include "base/document.h"
#include "access/access.h"
#include "print/pprint.h"
#include "lexer/lexer.h"
#include "dict/node.h"
#include "report_capture.h"
#include "base/strings.h"
#include "dict/tags.h"
#include "tree_build.h"

using namespace plume;

namespace {

// The messages of the reports, collected by the fixtures' CollectMessages.
std::vector<std::string> g_reports;

using plume::testing::AttrList;

// Fixture for the tests that need a Document. g_reports is a file-level vector shared by these
// tests, so SetUp empties it; otherwise the exact size and index checks on it would also see
// messages left by an earlier test.
class AttrTest : public plume::testing::DocumentTest {
protected:
    // The base SetUp runs first because the last step here uses doc.
    void SetUp() override {
        DocumentTest::SetUp();
        g_reports.clear();
        plume::testing::PrepareForCheckers(doc);
    }

    // An element under the root (released with the Document).
    Node* Element(const char* name, const AttrList& attrs = {}) {
        // The new node hangs under doc->root, so elements made by successive calls in one test end
        // up as siblings. The sorting test relies on that.
        return plume::testing::AddKnownElement(doc, doc->root, name, attrs);
    }

    static void Adopt(Node* parent, Node* node) { plume::testing::AppendChild(parent, node); }

    static std::string Attrs(const Node* node) { return plume::testing::AttrsText(node); }

    // The mask that attribute checks narrow as they go. It is still 0xFFFF after checking an
    // attribute without a definition, and otherwise loses the bits the checked attribute does not
    // allow.
    Versions versions() const { return doc->lexer->versions; }

    plume::testing::CollectMessages collecting{&g_reports};
};

// ---- Table ----------------------------------------------------------------------

TEST(AttrTable, RowsAreNumberedByIndexAndEndWithTerminator) {
    // A row's id must equal its index, because callers index the table directly by id, as the next
    // test does with AttrTable[r.id].
    for (uint32_t i = 0; i < N_ATTRIBS; ++i) {
        EXPECT_EQ(AttrTable[i].id, i);
        ASSERT_NE(AttrTable[i].name, nullptr) << i;
        // Lookups are case-sensitive and expect lower-case names, so a capital letter in the table
        // would make that row unreachable by its lower-case spelling.
        for (const char* p = AttrTable[i].name; *p; ++p) EXPECT_FALSE(*p >= 'A' && *p <= 'Z');
        // Comparing with the earlier rows only is enough to cover each pair once.
        for (uint32_t j = 0; j < i; ++j) EXPECT_STRNE(AttrTable[i].name, AttrTable[j].name);
    }
    // The row after the last numbered one has a null name. Loops that run until the name is null,
    // as in LookupAtTheKeyBoundary, depend on it to stop.
    EXPECT_EQ(AttrTable[N_ATTRIBS].name, nullptr);
    EXPECT_EQ(AttrTable[N_ATTRIBS].id, 162u);
    EXPECT_EQ(N_ATTRIBS, 162u);
}

TEST(AttrTable, NamesAndIdsAgree) {
    // A sample of rows checked by id, name, version mask and value checker. The masks 0x10000 and
    // 0x11FFF need bit 16, so Versions has to be wider than 16 bits. A null checker means that the
    // row names no function for checking the value.
    const struct { uint32_t id; const char* name; Versions versions; AttrCheckFn check; } rows[] = {
        {AttrUnknown, "unknown!", 0xE000, nullptr},
        {AttrAcceptCharset, "accept-charset", 0x07FC, nullptr},
        {AttrAddDate, "add_date", 0x4000, nullptr},
        {AttrBorder, "border", 0x1FFF, CheckBooleanValue},
        {AttrHref, "href", 0x1FFF, CheckUrlValue},
        {AttrHttpEquiv, "http-equiv", 0x1FFF, nullptr},
        {AttrId, "id", 0x07FC, CheckIdValue},
        {AttrOnafterupdate, "onafterupdate", 0x8000, CheckScriptValue},
        {AttrOnunload, "onunload", 0x0FFC, CheckScriptValue},
        {AttrValueAttr, "value", 0x1FFF, nullptr},
        {AttrVersionAttr, "version", 0x11FFF, nullptr},
        {AttrXmlLang, "xml:lang", 0x10000, CheckLangValue},
        {AttrXmlns, "xmlns", 0x1FFF, nullptr},
        {AttrEvent, "event", 0x07FC, nullptr},
        {AttrUrn, "urn", 0x0001, nullptr},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(AttrTable[r.id].name, r.name);
        EXPECT_EQ(AttrTable[r.id].versions, r.versions) << r.name;
        EXPECT_EQ(AttrTable[r.id].valueCheck, r.check) << r.name;
    }
}

// ---- Lookups ----------------------------------------------------------------------

TEST_F(AttrTest, LookupIsExactAndCachesHitsOnly) {
    const uint32_t bucket = HashAttrName("href");
    // The bucket has to be empty beforehand, or the entry found after the lookup would not prove
    // that the lookup put it there.
    EXPECT_EQ(doc->attrDict.attrHash[bucket], nullptr);
    const AttrDef* def = LookupAttribute(doc, "href");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->id, AttrHref);
    ASSERT_NE(doc->attrDict.attrHash[bucket], nullptr);
    EXPECT_EQ(doc->attrDict.attrHash[bucket]->def, def);
    EXPECT_EQ(LookupAttribute(doc, "href"), def);  // from the hash now
    // The second lookup was answered without adding a duplicate: the chain still holds a single
    // entry.
    EXPECT_EQ(doc->attrDict.attrHash[bucket]->next, nullptr);

    EXPECT_EQ(LookupAttribute(doc, "HREF"), nullptr);
    EXPECT_EQ(LookupAttribute(doc, "nosuch"), nullptr);
    // A miss leaves nothing behind, so looking up many unknown names does not grow the hash. The
    // check needs "nosuch" to fall in a bucket that no cached name uses.
    EXPECT_EQ(doc->attrDict.attrHash[HashAttrName("nosuch")], nullptr);
    EXPECT_EQ(LookupAttribute(doc, nullptr), nullptr);
    EXPECT_EQ(FindAttrDef(doc, nullptr), nullptr);
    // The placeholder row 0 has a real name in the table, so looking up that exact text succeeds,
    // unlike a lookup of a truly unknown name.
    const AttrDef* unknown = LookupAttribute(doc, "unknown!");
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->id, AttrUnknown);
}

// Names are keyed by their first eight bytes and their length: every table
// name finds its own row (the first of a repeated name), and a name cut
// short or carried on past a table name, at the eight-byte boundary or
// beyond it, finds nothing unless it is a table name itself.
TEST_F(AttrTest, LookupAtTheKeyBoundary) {
    std::set<std::string> names;
    // The set of real names is collected first, because a shortened or extended name may happen to
    // be a table name too, and then a hit is the right answer.
    for (uint32_t row = 0; AttrTable[row].name; ++row) names.insert(AttrTable[row].name);
    for (uint32_t row = 0; AttrTable[row].name; ++row) {
        const std::string name = AttrTable[row].name;
        const AttrDef* def = LookupAttribute(doc, name.c_str());
        ASSERT_NE(def, nullptr) << name;
        EXPECT_EQ(def->name, name) << name;
        // Both pointers point into AttrTable, so comparing them compares row numbers: the row
        // found may be this one or an earlier one with the same name, but not a later one.
        EXPECT_LE(def, &AttrTable[row]) << name;
        // For "onmouseover" the list gives "onmouseove", "onmouseoverx", "onmouseoverxxxxxxxx",
        // "onmouseo", "onmouseo?" and "onmouseov". For a name shorter than eight characters, such
        // as "href", substr returns the whole name, which is then expected to be found.
        for (const std::string& other : {name.substr(0, name.size() - 1), name + "x", name + "xxxxxxxx",
                                         name.substr(0, 8), name.substr(0, 8) + "?", name.substr(0, 9)}) {
            const AttrDef* found = LookupAttribute(doc, other.c_str());
            if (names.count(other)) {
                ASSERT_NE(found, nullptr) << other;
                EXPECT_EQ(found->name, other);
            } else {
                EXPECT_EQ(found, nullptr) << other;
            }
        }
    }
    EXPECT_EQ(LookupAttribute(doc, ""), nullptr);
    EXPECT_EQ(LookupAttribute(doc, "onmouseoverx"), nullptr);
    EXPECT_EQ(LookupAttribute(doc, "ONMOUSEOVER"), nullptr);
    ASSERT_NE(LookupAttribute(doc, "onmouseover"), nullptr);
}

TEST_F(AttrTest, HashUsesSignedBytesAndFindsNamesSharingABucket) {
    // h = c + 31 * h over signed bytes, then modulo 178.
    uint32_t h = 0;
    // The byte 0xC3 counts as -61 and 0xA9 as -87, wrapped to 32 bits. The steps give -61, -1978
    // and -61198, which is 4294906098 unsigned and lands in bucket 168. With unsigned bytes the
    // result would be 192754 and bucket 158, so this name tells the two readings apart.
    for (const char* p = "\xC3\xA9x"; *p; ++p) h = static_cast<uint32_t>(static_cast<signed char>(*p)) + 31u * h;
    EXPECT_EQ(HashAttrName("\xC3\xA9x"), h % 178u);

    // Find two table names in one bucket; both are found, each cached once.
    const char* a = nullptr;
    const char* b = nullptr;
    // Row 0 is skipped, and both loops end as soon as b is set. With 162 names over 178 buckets a
    // collision is not certain by counting alone, hence the assertion after the loops.
    for (uint32_t i = 1; i < N_ATTRIBS && !b; ++i)
        for (uint32_t j = i + 1; j < N_ATTRIBS && !b; ++j)
            if (HashAttrName(AttrTable[i].name) == HashAttrName(AttrTable[j].name)) {
                a = AttrTable[i].name;
                b = AttrTable[j].name;
            }
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(LookupAttribute(doc, a)->name, a);
    EXPECT_STREQ(LookupAttribute(doc, b)->name, b);
    // Asking for the first name again after the second was cached must walk the shared chain and
    // must not add a third entry.
    EXPECT_STREQ(LookupAttribute(doc, a)->name, a);
    int entries = 0;
    for (AttrHashEntry* e = doc->attrDict.attrHash[HashAttrName(a)]; e; e = e->next) ++entries;
    // The count covers the whole bucket, so it also requires that nothing else was cached there
    // before.
    EXPECT_EQ(entries, 2);
}

// ---- Versions and the check of one attribute ----------------------------------------

TEST_F(AttrTest, ClearOnBrNarrowsToTransitionalAndFrameset) {
    Node* br = Element("br", {{"clear", "all"}});
    // The element narrows the result: this is the mask for clear on br, and the lookup by
    // attribute id must agree with the one by attribute value.
    EXPECT_EQ(AttributeVersions(br, br->attributes), 0x06DAu);
    EXPECT_EQ(AttrVersionsForTag(br, AttrClear), 0x06DAu);
    EXPECT_FALSE(IsProprietaryAttribute(br, br->attributes));
    CheckEachAttribute(doc, br);
    // Narrowing keeps the VersProprietary bits even though the attribute's own mask is 0x06DA. An
    // attribute that is allowed on its element therefore does not remove them.
    EXPECT_EQ(versions(), 0x06DAu | VersProprietary);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(AttrTest, ProprietaryAttributeIsReportedAndDroppedOnRequest) {
    Node* table = Element("table", {{"bordercolor", "red"}, {"summary", "s"}});
    AttrValue* bordercolor = table->attributes;
    EXPECT_EQ(AttributeVersions(table, bordercolor), 0x8000u);
    EXPECT_TRUE(IsProprietaryAttribute(table, bordercolor));
    CheckEachAttribute(doc, table);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "<table> proprietary attribute \"bordercolor\"");
    // The option to drop is not yet set here, so the attribute is reported but stays in the list.
    EXPECT_EQ(Attrs(table), "bordercolor=red summary=s");

    // A fresh element is used so that the second check starts from a complete list, this time with
    // dropping switched on.
    Node* other = Element("table", {{"bordercolor", "red"}, {"summary", "s"}});
    SetBoolValue(doc, OptDropProprietaryAttributes, true);
    CheckEachAttribute(doc, other);
    EXPECT_EQ(Attrs(other), "summary=s");
}

TEST_F(AttrTest, StandardAttributeOnTheWrongElementLeavesOnlyProprietaryVersions) {
    Node* span = Element("span", {{"href", "x"}});
    // The table allows href in 0x1FFF, but span has no version that accepts it, so the result for
    // this pair is 0. A known name is not enough; the element decides.
    EXPECT_EQ(AttributeVersions(span, span->attributes), 0u);
    CheckEachAttribute(doc, span);
    // Narrowing by 0 clears everything except the proprietary bits, which are kept as in the br
    // test.
    EXPECT_EQ(versions(), static_cast<Versions>(VersProprietary));
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "<span> proprietary attribute \"href\"");
}

TEST_F(AttrTest, UnknownAttributeHasNoDefinitionAndIsProprietaryOnStandardElements) {
    Node* p = Element("p", {{"foo", "1"}});
    EXPECT_EQ(p->attributes->def, nullptr);
    EXPECT_EQ(AttributeVersions(p, p->attributes), 0u);
    SetBoolValue(doc, OptDropProprietaryAttributes, true);
    // The call takes the attribute out of the list, so the list head is read again afterwards. The
    // null result goes with the missing definition.
    EXPECT_EQ(CheckAttribute(doc, p, p->attributes), nullptr);
    EXPECT_EQ(p->attributes, nullptr);
    EXPECT_EQ(versions(), 0xFFFFu);  // no definition: no narrowing
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "<p> proprietary attribute \"foo\"");
}

TEST_F(AttrTest, DeclaredTagsHaveNoProprietaryAttributes) {
    // The tag has to be declared before the element is made, since the test expects the new node
    // to carry a tag already.
    DeclareTag(doc, TagKindInline, "foo");
    Node* foo = Element("foo", {{"href", "x"}, {"bar", "y"}});
    ASSERT_NE(foo->tag, nullptr);
    // This covers both kinds: href, which has a definition, and bar, which has none. On a declared
    // tag neither is proprietary.
    for (AttrValue* a = foo->attributes; a; a = a->next) EXPECT_FALSE(IsProprietaryAttribute(foo, a));
    // Without a version row an attribute keeps its own versions.
    EXPECT_EQ(AttributeVersions(foo, foo->attributes), 0x1FFFu);
    CheckEachAttribute(doc, foo);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(AttrTest, XmlAttributeMakesTheOutputXhtmlUnlessHtmlIsAsked) {
    Node* p = Element("p", {{"xml:lang", "en"}});
    // Checking one attribute changes state beyond the node: the lexer's flag and two output
    // options. Later steps on the same Document see the changed options.
    CheckEachAttribute(doc, p);
    EXPECT_TRUE(doc->lexer->isXhtml);
    EXPECT_TRUE(cfgBool(doc, OptOutputXhtml));
    EXPECT_TRUE(cfgBool(doc, OptOutputXml));

    // A second Document is needed because the check above has already switched the options of doc
    // to XHTML.
    Document* other = NewDocument();
    plume::testing::PrepareForCheckers(other);
    SetBoolValue(other, OptOutputHtml, true);
    // The node is built by hand because Element creates nodes in doc only.
    Node* q = CreateNode(other, nullptr);
    q->type = StartTag;
    q->tag = LookupTag(other, "p");
    AppendNewAttribute(other, q, "xml:lang", "en");
    CheckEachAttribute(other, q);
    // The lexer still records that the input looks like XHTML; only the output options respect the
    // explicit request for HTML.
    EXPECT_TRUE(other->lexer->isXhtml);
    EXPECT_FALSE(cfgBool(other, OptOutputXhtml));
    EXPECT_FALSE(cfgBool(other, OptOutputXml));
    // This node was never linked into a tree, so it has to be released explicitly.
    ReleaseNodeChain(other, q);
}

TEST_F(AttrTest, ServerScriptEntriesAreNotAttributes) {
    Node* p = Element("p");
    AttrValue* entry = CreateAttribute(doc);
    // An entry that carries an aspNode stands for a piece of server script between the attributes.
    // It is given no name or value here, so code that walks a list must look for such entries
    // before using the name.
    entry->aspNode = CreateNode(doc, nullptr);
    entry->aspNode->type = AspTag;
    AppendAttribute(p, entry);
    SetBoolValue(doc, OptDropProprietaryAttributes, true);
    EXPECT_FALSE(IsProprietaryAttribute(p, entry));
    CheckEachAttribute(doc, p);
    // Dropping is on, yet the entry stays in the list and nothing is reported about it.
    EXPECT_EQ(p->attributes, entry);
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(AttrTest, DroppingAGreatManyProprietaryAttributes) {
    SetBoolValue(doc, OptDropProprietaryAttributes, true);
    // With the filter removed the 50000 messages are not gathered in g_reports, and with warnings
    // hidden they are not shown, but they are still counted, as the last check confirms.
    doc->reportFilter = nullptr;
    SetBoolValue(doc, OptShowWarnings, false);
    Node* p = Element("p");
    // Built as the lexer builds a tag's list, appending after the last.
    AttrValue* last = nullptr;
    for (int i = 0; i < 50000; ++i) {
        // The returned entry is passed back as the end of the list for the next append, so
        // building 100000 entries needs no walk from the head each time.
        last = AppendAttributeToList(&p->attributes, CreateAttributeWithValue(doc, "title", "t", '"'), last);
        last = AppendAttributeToList(&p->attributes, CreateAttributeWithValue(doc, "foo", "f", '"'), last);
    }
    CheckEachAttribute(doc, p);
    int titles = 0;
    // The unwanted entries alternate with the good ones and the very last entry is one of them, so
    // this covers removal in the middle and at the end.
    for (const AttrValue* a = p->attributes; a; a = a->next, ++titles) ASSERT_STREQ(a->name, "title");
    EXPECT_EQ(titles, 50000);
    AppendNewAttribute(doc, p, "lang", "en");
    const AttrValue* end = p->attributes;
    while (end->next) end = end->next;
    // Since the old last entry was dropped, an append that still used it as the end would lose the
    // new attribute. It must be both the last entry and reachable by id.
    EXPECT_EQ(end, NodeAttrById(p, AttrLang));
    // One warning for each "foo"; the titles add none.
    EXPECT_EQ(doc->warningCount, 50000);
}

// ---- Attribute lists ------------------------------------------------------------------

TEST_F(AttrTest, AppendSetAndFind) {
    Node* td = Element("td");
    // A null value means an attribute written without a value, and it stays null instead of
    // becoming an empty string. The quote is a double quote by default.
    AttrValue* nowrap = AppendNewAttribute(doc, td, "nowrap", nullptr);
    EXPECT_EQ(nowrap->value, nullptr);
    EXPECT_EQ(nowrap->quote, static_cast<Char>('"'));
    EXPECT_EQ(nowrap->def->id, AttrNowrap);
    AttrValue* width = SetAttribute(doc, td, "width", "10");
    // Setting an existing name changes the entry in place and returns the same pointer, so callers
    // may keep it.
    EXPECT_EQ(SetAttribute(doc, td, "width", "20"), width);
    EXPECT_STREQ(width->value, "20");
    // The new value may point into the entry's own old value. Releasing the old text before
    // copying the new one would break this case.
    EXPECT_EQ(SetAttribute(doc, td, "width", width->value), width);  // its own value
    EXPECT_STREQ(width->value, "20");
    // A null value clears the text but keeps the attribute in the list.
    SetAttribute(doc, td, "width", nullptr);
    EXPECT_EQ(width->value, nullptr);
    // Appending does not look for an existing name, and names differ by case, so this adds a third
    // entry without a definition. The lookup by id therefore still answers with the lower-case
    // one.
    AppendNewAttribute(doc, td, "WIDTH", "30");
    EXPECT_EQ(Attrs(td), "nowrap width WIDTH=30");
    EXPECT_EQ(NodeAttrById(td, AttrWidth), width);
    EXPECT_EQ(NodeAttrByName(td, "WIDTH")->def, nullptr);
    EXPECT_EQ(NodeAttrByName(td, "height"), nullptr);
    EXPECT_EQ(NodeAttrById(nullptr, AttrWidth), nullptr);
}

TEST_F(AttrTest, AttributeKinds) {
    EXPECT_TRUE(IsUrlAttributeName(doc, "href"));
    EXPECT_TRUE(IsUrlAttributeName(doc, "longdesc"));
    EXPECT_FALSE(IsUrlAttributeName(doc, "HREF"));
    EXPECT_FALSE(IsUrlAttributeName(doc, "action"));  // its own checker
    EXPECT_TRUE(IsScriptAttributeName(doc, "onclick"));
    EXPECT_FALSE(IsScriptAttributeName(doc, "title"));
    // The order matters: the checks below step through checked, onafterupdate, onunload, profile
    // and nosuch with next.
    Node* e = Element("input", {{"checked", nullptr}, {"onafterupdate", "f()"}, {"onunload", "g()"},
                                {"profile", "p"}, {"nosuch", nullptr}});
    const AttrValue* a = e->attributes;
    EXPECT_TRUE(IsBooleanAttribute(a));
    EXPECT_FALSE(IsEventHandlerAttribute(a));
    EXPECT_TRUE(IsEventHandlerAttribute(a->next));
    EXPECT_TRUE(IsEventHandlerAttribute(a->next->next));
    EXPECT_FALSE(IsEventHandlerAttribute(a->next->next->next));
    // The entry "nosuch" has no definition, so a test of the attribute's kind must cope with that
    // as well as with a null attribute.
    EXPECT_FALSE(IsBooleanAttribute(a->next->next->next->next));
    EXPECT_FALSE(IsBooleanAttribute(nullptr));

    const char* anchors[] = {"a", "applet", "form", "frame", "iframe", "img", "map"};
    for (const char* name : anchors) EXPECT_TRUE(IsAnchorElement(doc, Element(name))) << name;
    // An ordinary element, an element with an unknown name and a null node must all answer false.
    EXPECT_FALSE(IsAnchorElement(doc, Element("p")));
    EXPECT_FALSE(IsAnchorElement(doc, Element("nosuch")));
    EXPECT_FALSE(IsAnchorElement(doc, nullptr));
}

// ---- Repeated attributes ------------------------------------------------------------------

struct RepeatCase {
    // Shown in the trace when a case fails, since the cases share one loop.
    const char* label;
    AttrList attrs;
    bool joinClasses;
    bool joinStyles;
    // Chooses KeepLast over KeepFirst. It matters only for repeats that are not joined.
    bool keepLast;
    // Passed to ResolveRepeatedAttributes as its last argument; when true, values are not joined
    // whatever the two join options say.
    bool xml;
    // The remaining list as text: "name=value" items separated by spaces, with a bare name for an
    // attribute without a value.
    const char* expected;
    // The messages in the exact order in which they must appear.
    std::vector<std::string> reports;
};

TEST_F(AttrTest, RepeatedAttributes) {
    const RepeatCase cases[] = {
        {"classes joined", {{"class", "a"}, {"class", "b"}}, true, false, false, false, "class=a b",
         {"<p> joining values of repeated attribute \"class\""}},
        {"classes kept first", {{"class", "a"}, {"class", "b"}}, false, false, false, false, "class=a",
         {"<p> dropping value \"b\" for repeated attribute \"class\""}},
        {"valueless class is not joined", {{"class", "a"}, {"class", nullptr}}, true, false, false,
         false, "class=a", {"<p> dropping value \"NULL\" for repeated attribute \"class\""}},
        {"XML never joins", {{"class", "a"}, {"class", "b"}}, true, true, false, true, "class=a",
         {"<p> dropping value \"b\" for repeated attribute \"class\""}},
        {"style after semicolon", {{"style", "color:red;"}, {"style", "x"}}, false, true, false,
         false, "style=color:red; x", {"<p> joining values of repeated attribute \"style\""}},
        {"style after brace", {{"style", "p{a}"}, {"style", "x"}}, false, true, false, false,
         "style=p{a} { x }", {"<p> joining values of repeated attribute \"style\""}},
        {"style after empty", {{"style", ""}, {"style", "x"}}, false, true, false, false, "style=x",
         {"<p> joining values of repeated attribute \"style\""}},
        {"style plain", {{"style", "a"}, {"style", "b"}, {"style", "c"}}, false, true, false, false,
         "style=a; b; c",
         {"<p> joining values of repeated attribute \"style\"",
          "<p> joining values of repeated attribute \"style\""}},
        {"keep last", {{"title", "1"}, {"title", "2"}}, false, false, true, false, "title=2",
         {"<p> dropping value \"1\" for repeated attribute \"title\""}},
        {"keep last of three", {{"title", "1"}, {"title", "2"}, {"title", "3"}}, false, false, true,
         false, "title=3",
         {"<p> dropping value \"1\" for repeated attribute \"title\"",
          "<p> dropping value \"2\" for repeated attribute \"title\""}},
        {"keep last interleaved", {{"id", "1"}, {"title", "1"}, {"id", "2"}, {"title", "2"}}, false,
         false, true, false, "id=2 title=2",
         {"<p> dropping value \"1\" for repeated attribute \"id\"",
          "<p> dropping value \"1\" for repeated attribute \"title\""}},
        {"keep first of three", {{"title", "1"}, {"title", "2"}, {"title", "3"}}, false, false,
         false, false, "title=1",
         {"<p> dropping value \"2\" for repeated attribute \"title\"",
          "<p> dropping value \"3\" for repeated attribute \"title\""}},
        {"unknown names compare exactly", {{"foo", "1"}, {"foo", "2"}, {"FOO", "3"}}, false, false,
         false, false, "foo=1 FOO=3",
         {"<p> dropping value \"2\" for repeated attribute \"foo\""}},
        {"no repeats", {{"id", "a"}, {"title", "b"}}, true, true, true, false, "id=a title=b", {}},
    };
    // The Document is shared by the cases, so all three options are set again each time and the
    // reports are cleared; a setting left from the previous case would change the result.
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.label);
        g_reports.clear();
        SetBoolValue(doc, OptJoinClasses, c.joinClasses);
        SetBoolValue(doc, OptJoinStyles, c.joinStyles);
        SetIntValue(doc, OptRepeatedAttributes, c.keepLast ? KeepLast : KeepFirst);
        Node* p = Element("p", c.attrs);
        ResolveRepeatedAttributes(doc, p, c.xml);
        EXPECT_EQ(Attrs(p), c.expected);
        EXPECT_EQ(g_reports, c.reports);
        // The end of the list is still known: an append lands last.
        AppendNewAttribute(doc, p, "lang", "en");
        // Resolving may remove the last entry, as keeping the first of three does, so the stored
        // end of the list has to move back. The walk below confirms it from the head.
        EXPECT_EQ(NodeAttrById(p, AttrLang)->next, nullptr);
        const AttrValue* last = p->attributes;
        while (last->next) last = last->next;
        EXPECT_STREQ(last->name, "lang");
    }
}

TEST_F(AttrTest, RepeatedAttributesSkipServerScriptEntries) {
    SetIntValue(doc, OptRepeatedAttributes, KeepFirst);
    Node* p = Element("p", {{"title", "1"}});
    // Two such entries are added on purpose: neither has a name, and they must not be taken for
    // repeats of each other.
    for (int i = 0; i < 2; ++i) {
        AttrValue* entry = CreateAttribute(doc);
        entry->phpNode = CreateNode(doc, nullptr);
        entry->phpNode->type = PhpTag;
        AppendAttribute(p, entry);
    }
    // The repeat sits behind the script entries, so the search has to pass over them and still
    // find it. With KeepFirst the value "2" goes.
    AppendNewAttribute(doc, p, "title", "2");
    ResolveRepeatedAttributes(doc, p, false);
    EXPECT_EQ(Attrs(p), "title=1 <script> <script>");
}

// An independent model of the repair, over plain values, to hold long
// lists (which take another path through the code) to the same results.
struct ModelAttr {
    std::string name;
    // Kept apart from value because a missing value and an empty one behave differently: an empty
    // string can be joined, a missing value cannot.
    bool hasValue;
    std::string value;
};

// Resolves the list in place and returns the messages in order. It compares each kept attribute
// with those after it, pair by pair, which is slow but simple enough to serve as the reference.
std::vector<std::string> ModelResolve(std::vector<ModelAttr>& list, bool joinClasses, bool joinStyles,
                                      bool keepLast, bool xml) {
    std::vector<std::string> reports;
    // A missing value is reported with the word NULL, just as the real messages show it.
    auto dropping = [&](const ModelAttr& a) {
        reports.push_back("<p> dropping value \"" + (a.hasValue ? a.value : std::string("NULL")) +
                          "\" for repeated attribute \"" + a.name + "\"");
    };
    auto joining = [&](const ModelAttr& a) {
        reports.push_back("<p> joining values of repeated attribute \"" + a.name + "\"");
    };
    size_t first = 0;
    while (first < list.size()) {
        bool replaced = false;
        for (size_t later = first + 1; later < list.size();) {
            // Plain string comparison, so "foo" and "FOO" are different attributes.
            if (list[later].name != list[first].name) {
                ++later;
                continue;
            }
            ModelAttr& a = list[first];
            const ModelAttr& b = list[later];
            // Both sides need a value. If either is missing, the pair falls through to the
            // keep-first or keep-last rule even when joining is on.
            if (!xml && a.name == "class" && joinClasses && a.hasValue && b.hasValue) {
                a.value += " " + b.value;
                joining(b);
                list.erase(list.begin() + static_cast<long>(later));
            } else if (!xml && a.name == "style" && joinStyles && a.hasValue && b.hasValue) {
                // The separator depends on how the style collected so far ends. Adding "x" gives
                // "x" after an empty value, "b; x" after "b;", "c} { x }" after "c}" and "a; x"
                // after "a". The empty test must come first, since back() needs a character.
                if (a.value.empty()) a.value = b.value;
                else if (a.value.back() == ';') a.value += " " + b.value;
                else if (a.value.back() == '}') a.value += " { " + b.value + " }";
                else a.value += "; " + b.value;
                // The message is made before the erase because b refers to the element being
                // removed.
                joining(b);
                list.erase(list.begin() + static_cast<long>(later));
            } else if (keepLast) {
                // Under keep-last the earlier entry goes and the position first passes to its
                // successor. For id=1 title=1 id=2 title=2 this drops id=1, then compares title=1
                // with title=2 and drops that too, which explains the order of the expected
                // messages.
                dropping(a);
                list.erase(list.begin() + static_cast<long>(first));
                replaced = true;  // first now names the successor; later moved down by one
            } else {
                dropping(b);
                list.erase(list.begin() + static_cast<long>(later));
            }
        }
        // After a replacement the scan starts again at the same position, because entries between
        // first and later were skipped for the old name only. With title, id, id, title the first
        // title is dropped at the last entry, and only the new scan compares the two ids.
        if (!replaced) ++first;
    }
    return reports;
}

TEST_F(AttrTest, LongAndShortListsFollowTheSameRules) {
    // The first three names are used in two rounds of three, so that repeats of the joinable ones
    // are frequent. In the other rounds all six are drawn, including two that differ only by case.
    const char* names[] = {"class", "style", "title", "id", "foo", "FOO"};
    // One value for each branch of the joining rules: missing, plain, ending in a semicolon,
    // ending in a brace, and empty.
    const char* values[] = {nullptr, "a", "b;", "c}", ""};
    // A fixed seed makes the rounds the same on each run, so a failing round number can be
    // reproduced.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        // Unsigned arithmetic wraps without undefined behaviour. The result is taken from the
        // upper bits, because the low bits of such a generator repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 300; ++round) {
        const bool joinClasses = next(2), joinStyles = next(2), keepLast = next(2), xml = next(4) == 0;
        // The first 100 rounds have 1 to 20 attributes, the others 33 to 182, so both short and
        // long lists are covered.
        const uint32_t length = round < 100 ? 1 + next(20) : 33 + next(150);
        std::vector<ModelAttr> model;
        AttrList list;
        for (uint32_t i = 0; i < length; ++i) {
            const char* name = names[next(round % 3 == 0 ? 6 : 3)];
            const char* value = values[next(5)];
            model.push_back({name, value != nullptr, value ? value : ""});
            list.emplace_back(name, value);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        SetBoolValue(doc, OptJoinClasses, joinClasses);
        SetBoolValue(doc, OptJoinStyles, joinStyles);
        SetIntValue(doc, OptRepeatedAttributes, keepLast ? KeepLast : KeepFirst);
        Node* p = Element("p", list);
        // Cleared after the element is built, so that only messages from the resolving step are
        // compared.
        g_reports.clear();
        ResolveRepeatedAttributes(doc, p, xml);
        // The model is changed by this call, and the expected text below is built from what is
        // left in it.
        const std::vector<std::string> expectedReports = ModelResolve(model, joinClasses, joinStyles, keepLast, xml);
        std::string expected;
        for (const ModelAttr& a : model) {
            if (!expected.empty()) expected += ' ';
            expected += a.name;
            if (a.hasValue) expected += "=" + a.value;
        }
        // Stops at the first round that differs, which keeps one error from being repeated for the
        // remaining rounds.
        ASSERT_EQ(Attrs(p), expected);
        ASSERT_EQ(g_reports, expectedReports);
    }
}

TEST_F(AttrTest, AGreatManyRepeatsAreResolvedInOnePass) {
    // Pairwise comparison would take hours here.
    SetIntValue(doc, OptRepeatedAttributes, KeepLast);
    SetBoolValue(doc, OptJoinClasses, true);
    Node* p = Element("p");
    for (int i = 0; i < 50000; ++i) {
        AppendNewAttribute(doc, p, "title", "t");
        AppendNewAttribute(doc, p, "class", "c");
    }
    AppendNewAttribute(doc, p, "title", "last");
    ResolveRepeatedAttributes(doc, p, false);
    ASSERT_NE(p->attributes, nullptr);
    // Joined classes stay at the place of the first class, while the surviving title is the one
    // added at the very end, so class comes first although a title opened the list.
    EXPECT_STREQ(p->attributes->name, "class");
    // 50000 letters with 49999 spaces between them make 99999 characters.
    EXPECT_EQ(std::strlen(p->attributes->value), 50000u * 2 - 1);
    ASSERT_NE(p->attributes->next, nullptr);
    EXPECT_STREQ(p->attributes->next->value, "last");
    EXPECT_EQ(p->attributes->next->next, nullptr);
    // There are 50001 titles, so 50000 are dropped, and 49999 classes are joined into the first:
    // 99999 messages in all.
    EXPECT_EQ(g_reports.size(), 50000u * 2 - 1);
}

// ---- Sorting ------------------------------------------------------------------------------

TEST_F(AttrTest, SortIsAlphabeticalAndStable) {
    Node* p = Element("p", {{"title", "t"}, {"class", "1"}, {"id", "i"}, {"class", "2"}, {"align", "a"}});
    Node* child = CreateNode(doc, nullptr);
    child->type = StartTag;
    AppendNewAttribute(doc, child, "b", "1");
    AppendNewAttribute(doc, child, "a", "1");
    Adopt(p, child);
    Node* sibling = Element("p", {{"z", "1"}, {"y", "1"}});

    // SortNone must leave the order alone; this also fixes the starting order for the next check.
    SortAttributes(p, SortNone);
    EXPECT_EQ(Attrs(p), "title=t class=1 id=i class=2 align=a");

    SortAttributes(p, SortAlpha);
    // The two class entries keep their original order, 1 before 2, as a stable sort requires.
    EXPECT_EQ(Attrs(p), "align=a class=1 class=2 id=i title=t");
    EXPECT_EQ(Attrs(child), "a=1 b=1");
    // Sorting began at p, yet its following sibling is sorted too: the call covers a chain of
    // siblings with their content, not one node.
    EXPECT_EQ(Attrs(sibling), "y=1 z=1");
    // Sorting changes which entry is last. The append has to land after title, and it is not
    // sorted into place.
    AppendNewAttribute(doc, p, "abbr", "x");
    EXPECT_EQ(Attrs(p), "align=a class=1 class=2 id=i title=t abbr=x");
}

TEST_F(AttrTest, SortStopsAtTheChainsParentAndHandlesDepth) {
    Node* outer = Element("div", {{"b", "1"}, {"a", "1"}});
    Node* inner = CreateNode(doc, nullptr);
    inner->type = StartTag;
    Adopt(outer, inner);
    // A deep chain below: depth costs no stack.
    Node* parent = inner;
    // A walk that called itself for each level would need 100000 nested calls here.
    for (int i = 0; i < 100000; ++i) {
        Node* n = CreateNode(doc, nullptr);
        n->type = StartTag;
        Adopt(parent, n);
        parent = n;
    }
    // The attributes sit on the deepest node, so finding them sorted proves that the walk reached
    // the bottom.
    AppendNewAttribute(doc, parent, "d", "1");
    AppendNewAttribute(doc, parent, "c", "1");
    Node* after = CreateNode(doc, nullptr);
    after->type = StartTag;
    AppendNewAttribute(doc, after, "y", "1");
    AppendNewAttribute(doc, after, "x", "1");
    Adopt(outer, after);

    SortAttributes(inner, SortAlpha);  // inner and its following siblings only
    EXPECT_EQ(Attrs(parent), "c=1 d=1");
    EXPECT_EQ(Attrs(after), "x=1 y=1");
    // On its way up the walk must stop at the parent of the starting chain; continuing would sort
    // outer as well.
    EXPECT_EQ(Attrs(outer), "b=1 a=1");
}

// ---- Anchors ------------------------------------------------------------------------------

TEST_F(AttrTest, AnchorsAreFoldedAndTheFirstDefinitionWins) {
    Node* a = Element("a");
    Node* b = Element("a");
    AddAnchor(doc, "Top", a);
    AddAnchor(doc, "TOP", b);
    // The name is stored in lower case, so callers must not expect the spelling they passed in.
    EXPECT_STREQ(doc->attrDict.anchors->name, "top");
    EXPECT_EQ(GetNodeByAnchor(doc, "tOp"), a);
    EXPECT_EQ(GetNodeByAnchor(doc, "none"), nullptr);
    EXPECT_EQ(GetNodeByAnchor(doc, nullptr), nullptr);
    RemoveAnchorForNode(doc, a);
    // Both definitions were kept, so removing the first makes the second one answer.
    EXPECT_EQ(GetNodeByAnchor(doc, "top"), b);
    RemoveAnchorForNode(doc, a);  // no anchor left for a: nothing happens
    RemoveAnchorForNode(doc, b);
    EXPECT_EQ(GetNodeByAnchor(doc, "top"), nullptr);
    EXPECT_EQ(doc->attrDict.anchors, nullptr);
    // The list and its index must be usable again after the last anchor was removed.
    AddAnchor(doc, "again", a);
    EXPECT_EQ(GetNodeByAnchor(doc, "AGAIN"), a);
    FreeAnchors(doc);
    // A lookup after FreeAnchors must find nothing, not reach an entry that was released.
    EXPECT_EQ(GetNodeByAnchor(doc, "again"), nullptr);
}

TEST_F(AttrTest, ManyAnchorsKeepTheirOrder) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 20000; ++i) nodes.push_back(Element("a"));
    char name[32];
    for (int i = 0; i < 20000; ++i) {
        // The remainder gives each name to two nodes: N42 is defined by nodes 42 and 10042. The
        // earlier node is the one lookups must return.
        std::snprintf(name, sizeof name, "N%d", i % 10000);
        AddAnchor(doc, name, nodes[i]);
    }
    for (int i = 0; i < 10000; i += 997) {
        std::snprintf(name, sizeof name, "n%d", i);
        EXPECT_EQ(GetNodeByAnchor(doc, name), nodes[i]);
    }
    // The list is in definition order.
    int count = 0;
    for (const Anchor* an = doc->attrDict.anchors; an; an = an->next, ++count) {
        // Keeps the index inside nodes if the list is ever longer than expected; the count check
        // afterwards then reports the error.
        if (count < 20000) {
            EXPECT_EQ(an->node, nodes[count]);
        }
    }
    EXPECT_EQ(count, 20000);
    // Removing the later definitions, last first, behind the earlier ones
    // that stay; then the earlier ones in definition order.
    for (int i = 19999; i >= 10000; --i) RemoveAnchorForNode(doc, nodes[i]);
    // Name n42 had its second definition removed from behind the first, which must remain
    // reachable.
    EXPECT_EQ(GetNodeByAnchor(doc, "n42"), nodes[42]);
    for (int i = 0; i < 10000; ++i) RemoveAnchorForNode(doc, nodes[i]);
    EXPECT_EQ(GetNodeByAnchor(doc, "n42"), nullptr);
    EXPECT_EQ(doc->attrDict.anchors, nullptr);
    // The end pointer has to be cleared together with the head, or the next append would go to an
    // entry that is gone.
    EXPECT_EQ(doc->attrDict.anchorTail, nullptr);
}

// DefineAnchor answers as GetNodeByAnchor followed by AddAnchor unless
// another node has the name: folding only 'A' to 'Z', bytes from 0x80 kept,
// the same node defining a name again adding a second anchor.
TEST_F(AttrTest, DefineAnchorIsLookupThenAdd) {
    Node* a = Element("a");
    Node* b = Element("a");
    struct Step {
        const char* name;
        Node* node;
        Node* other;  // the answer
    };
    // The accented names differ only in bytes from 0x80, so they stay distinct. The brackets and
    // braces differ by 0x20, just as letters of different case do, so folding by that bit alone
    // would wrongly merge them. An empty name is an ordinary name here.
    const Step steps[] = {
        {"Top", a, nullptr},        {"TOP", b, a},       {"top", a, nullptr},
        {"\xC3\x89t\xC3\xA9", b, nullptr}, {"\xC3\x89T\xC3\xA9", a, b}, {"\xC3\xA9t\xC3\xA9", a, nullptr},
        {"[Z]@", a, nullptr},       {"[z]@", b, a},      {"{z}`", b, nullptr},
        {"", a, nullptr},           {"", b, a},
    };
    size_t defined = 0;
    for (const Step& step : steps) {
        EXPECT_EQ(DefineAnchor(doc, step.name, step.node), step.other) << step.name;
        // A null answer means the anchor was added. Seven of the eleven steps add one, and the
        // other four name the node that already has it.
        if (!step.other) ++defined;
    }
    // A null name adds nothing, which the count below confirms because it includes only the steps.
    EXPECT_EQ(DefineAnchor(doc, nullptr, a), nullptr);
    size_t count = 0;
    for (const Anchor* an = doc->attrDict.anchors; an; an = an->next) ++count;
    EXPECT_EQ(count, defined);
    EXPECT_STREQ(doc->attrDict.anchors->next->name, "top");  // a's second anchor
    EXPECT_STREQ(doc->attrDict.anchors->next->next->name, "\xC3\x89t\xC3\xA9");
    EXPECT_EQ(GetNodeByAnchor(doc, "[Z]@"), a);
    EXPECT_EQ(GetNodeByAnchor(doc, "{Z}`"), b);  // '[' and '{', '@' and '`' stay apart
    // Past the growth of the index, long names and short ones alike.
    std::vector<Node*> nodes;
    for (int i = 0; i < 300; ++i) nodes.push_back(Element("a"));
    char name[64];
    for (int i = 0; i < 300; ++i) {
        // The longest text has 47 characters, so it fits the buffer with its terminator.
        std::snprintf(name, sizeof name, "Section-%d-of-a-rather-long-document-name-%d", i, i * 7);
        EXPECT_EQ(DefineAnchor(doc, name, nodes[i]), nullptr) << name;
    }
    for (int i = 0; i < 300; i += 37) {
        std::snprintf(name, sizeof name, "SECTION-%d-OF-A-RATHER-LONG-DOCUMENT-NAME-%d", i, i * 7);
        // The upper-case spelling finds the owner even for long names. Since another node has the
        // name, nothing is added for a.
        EXPECT_EQ(DefineAnchor(doc, name, a), nodes[i]) << name;
    }
    FreeAnchors(doc);
}

TEST_F(AttrTest, ANodeWithTwoAnchorsLosesTheFirstOneFirst) {
    Node* a = Element("a");
    Node* b = Element("a");
    AddAnchor(doc, "one", a);
    AddAnchor(doc, "two", b);
    AddAnchor(doc, "three", a);
    // One call removes one anchor: "one" goes, and "three" of the same node stays.
    RemoveAnchorForNode(doc, a);
    EXPECT_EQ(GetNodeByAnchor(doc, "one"), nullptr);
    EXPECT_EQ(GetNodeByAnchor(doc, "three"), a);
    ASSERT_NE(doc->attrDict.anchors, nullptr);
    EXPECT_STREQ(doc->attrDict.anchors->name, "two");
    // Removing the head must leave the end of the list alone, so that the next append follows
    // "three".
    EXPECT_STREQ(doc->attrDict.anchorTail->name, "three");
    AddAnchor(doc, "four", b);
    EXPECT_STREQ(doc->attrDict.anchorTail->name, "four");
    // Reached from the head, the list now reads two, three, four, so the links agree with the end
    // pointer.
    EXPECT_STREQ(doc->attrDict.anchors->next->next->name, "four");
}

}  // namespace
