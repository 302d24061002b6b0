// The option documentation: one row per documented option (every option but
// the placeholder row and "doctype-mode"), with its description as an HTML
// fragment and its related options. Rows follow the option categories
// (markup, diagnostics, pretty printing, encoding, miscellaneous) and the
// keys within each; "decorate-inferred-ul" and "preserve-entities" come last.
//
// The descriptions are written for people choosing settings: what the
// option does, its accepted values and its default, and which other options
// change it. In the fragments "<", ">", "&" and the double quote are written
// as &lt; &gt; &amp; &quot;.
#include "report/localize-summary.h"

#include <plume/options.h>

namespace plume {

namespace {

// ---- Related options (ended by 0) -----------------------------------------------------
constexpr uint32_t RelAddXmlDecl[] = {OptCharEncoding, OptOutputEncoding, 0};
// The link between clean and drop-font-tags runs both ways. merge-divs, merge-spans and
// ascii-chars also name clean, yet are not listed here, so one list cannot be derived by reversing
// the others; each has to be edited by hand.
constexpr uint32_t RelClean[] = {OptDropFontTags, 0};
constexpr uint32_t RelDropFontTags[] = {OptClean, 0};
// join-classes, join-styles and repeated-attributes form a closed triangle: each of the three
// lists names the other two. An option that joins this group has to be added to all three lists
// and needs a list of its own.
constexpr uint32_t RelJoinClasses[] = {OptJoinStyles, OptRepeatedAttributes, 0};
constexpr uint32_t RelJoinStyles[] = {OptJoinClasses, OptRepeatedAttributes, 0};
// clean comes first because the text of merge-divs presents merging as part of that rewriting. The
// text names drop-font-tags as well, but the list leaves it out.
constexpr uint32_t RelMergeDivs[] = {OptClean, OptMergeSpans, 0};
constexpr uint32_t RelMergeSpans[] = {OptClean, OptMergeDivs, 0};
// The four lists for new tags belong together. Each leaves out its own option and keeps the others
// in the order blocklevel, empty, inline, pre, so RelNewInlineTags holds blocklevel, empty, pre
// and then the closing 0. A fifth kind of tag would change every one of the four.
constexpr uint32_t RelNewBlocklevelTags[] = {OptNewEmptyTags, OptNewInlineTags, OptNewPreTags, 0};
constexpr uint32_t RelNewEmptyTags[] = {OptNewBlocklevelTags, OptNewInlineTags, OptNewPreTags, 0};
constexpr uint32_t RelNewInlineTags[] = {OptNewBlocklevelTags, OptNewEmptyTags, OptNewPreTags, 0};
constexpr uint32_t RelNewPreTags[] = {OptNewBlocklevelTags, OptNewEmptyTags, OptNewInlineTags, 0};
// A one-way link: the rows of doctype and preserve-entities have no list. doctype matters here
// because a named entity is used only where the document's version defines one.
constexpr uint32_t RelNumericEntities[] = {OptDoctype, OptPreserveEntities, 0};
constexpr uint32_t RelRepeatedAttributes[] = {OptJoinClasses, OptJoinStyles, 0};
// Another one-way link. doctype belongs here because its auto value writes the HTML5 DOCTYPE while
// the profile is on, and input-xml because an XML input keeps the auto value of html5 from
// applying.
constexpr uint32_t RelHtml5[] = {OptDoctype, OptInputXml, 0};
constexpr uint32_t RelBrowserRawText[] = {OptWrapScriptLiterals, 0};
// The text of browser-tree says that the html5 profile implies it. Neither the list nor the text
// of html5 says so in return, which makes this the only place where a reader learns of the
// connection.
constexpr uint32_t RelBrowserTree[] = {OptHtml5, 0};
constexpr uint32_t RelKeepDrawnEmpty[] = {OptDropEmptyParas, 0};
// tab-size comes into play only when keep-tabs is no, as a tab kept as a tab is not expanded to
// any column. The row of tab-size has no list, so the link is not found from that side.
constexpr uint32_t RelKeepTabs[] = {OptTabSize, 0};
// wrap is related because keep-inline-spaces narrows the places where a long line may be broken to
// those where the text has white space.
constexpr uint32_t RelKeepInlineSpaces[] = {OptWrap, 0};
// indent and indent-spaces name each other: the depth has an effect only while indent is on, and
// it is reset to 0 while indent is no.
constexpr uint32_t RelIndent[] = {OptIndentSpaces, 0};
constexpr uint32_t RelIndentSpaces[] = {OptIndent, 0};
constexpr uint32_t RelWrapAttributes[] = {OptWrapScriptLiterals, 0};
constexpr uint32_t RelWrapScriptLiterals[] = {OptWrapAttributes, 0};
// ascii-chars acts only together with clean, so a reader who sets it alone needs this pointer. The
// list of clean does not point back.
constexpr uint32_t RelAsciiChars[] = {OptClean, 0};
// char-encoding is the centre of the three encoding options. The input and output lists name only
// char-encoding and not each other, so a reader gets from one to the other through this list.
constexpr uint32_t RelCharEncoding[] = {OptInputEncoding, OptOutputEncoding, 0};
constexpr uint32_t RelInputEncoding[] = {OptCharEncoding, 0};
constexpr uint32_t RelOutputEncoding[] = {OptCharEncoding, 0};
constexpr uint32_t RelErrorFile[] = {OptOutputFile, 0};
constexpr uint32_t RelOutputFile[] = {OptErrorFile, 0};

// ---- Descriptions: markup -------------------------------------------------------------------
constexpr const char* DocAddXmlDecl =
    "When <code>yes</code>, XML and XHTML output (<code>output-xml</code> is <code>yes</code>) starts with an XML "
    "declaration: one is added when the document has none, and it is given <code>version=&quot;1.0&quot;</code> "
    "and, unless the output encoding is <code>utf8</code>, an <code>encoding</code> attribute naming the character "
    "set of the output encoding, where these are missing. Default: <code>no</code>. It is switched on by itself for "
    "XML output in any <code>output-encoding</code> other than <code>raw</code>, <code>ascii</code>, "
    "<code>utf8</code>, <code>utf16le</code>, <code>utf16be</code> and <code>utf16</code>.";
// The quotes of the sample attribute are written as &quot;, which keeps the fragment valid and
// also spares the C++ literal any backslashes. The elements named here include those declared with
// new-pre-tags, so a change to what counts as preformatted touches both texts.
constexpr const char* DocAddXmlSpace =
    "When <code>yes</code>, XML output (<code>output-xml</code> is <code>yes</code>) gives every element whose "
    "white space is kept as written (<code>pre</code>, <code>script</code>, <code>style</code>, elements declared "
    "with <code>new-pre-tags</code>, and <code>xsl:text</code>) the attribute "
    "<code>xml:space=&quot;preserve&quot;</code>, unless it already has an <code>xml:space</code> attribute. "
    "Default: <code>no</code>.";
// Unset and empty are two different states for this option: unset adds nothing, while an empty
// value still adds an attribute. Any rewording has to keep them apart.
constexpr const char* DocAltText =
    "A text to use as the <code>alt</code> attribute of every <code>img</code> element that has none. The missing "
    "attribute is still reported; the text is then added, whatever the accessibility level. An empty value is "
    "allowed and adds an empty <code>alt</code>. Default: unset, so nothing is added.";
// For a processing instruction that holds a>b before its closing ?>, no ends it right after the a,
// and yes reads on to the ?>. The text of input-xml lists this option among those it switches on,
// so the two statements have to agree.
constexpr const char* DocAssumeXmlProcins =
    "When <code>yes</code>, a processing instruction ends only at <code>?&gt;</code>, as in XML, instead of at the "
    "first <code>&gt;</code>. XHTML input is always read this way. Default: <code>no</code>; it is switched on by "
    "itself when <code>input-xml</code> is <code>yes</code>.";
// The replacements for dashes and curly quotes are the same as those listed for ascii-chars. The
// differences are that ascii-chars needs clean to be on as well and says nothing about no-break
// spaces.
constexpr const char* DocBare =
    "When <code>yes</code>, output is stripped of what Microsoft Word leaves behind and of typographic characters: "
    "en and em dashes become <code>-</code>, curly single quotes an apostrophe and curly double quotes a plain "
    "double quote, and every no-break space in text becomes an ordinary space (without this option only those "
    "inside <code>pre</code> and similar elements do). The <code>word-2000</code> clean-up then also removes the "
    "attributes of the <code>html</code> element. Default: <code>no</code>.";
// This is the one full account of the presentational rewriting. The texts of drop-font-tags,
// merge-divs and merge-spans refer to it instead of repeating it, so anything removed here is lost
// to their readers too.
constexpr const char* DocClean =
    "When <code>yes</code>, presentational markup is replaced by style rules: <code>center</code>, "
    "<code>font</code>, wrapping <code>b</code>, <code>i</code>, <code>u</code>, <code>s</code> and "
    "<code>strike</code> elements, lists used only for indentation and the <code>align</code> and "
    "<code>bgcolor</code> attributes become <code>div</code> and <code>span</code> elements with styles; every "
    "<code>style</code> attribute is then moved into a generated class (named after <code>css-prefix</code>) and "
    "the rules are written in a <code>style</code> element in the head. On output <code>font</code> elements are "
    "unwrapped, <code>wbr</code> becomes a space and <code>nobr</code> keeps its text without the tags. "
    "Default: <code>no</code>.";
// The hyphen is added only to a prefix that was set. A prefix of c therefore gives c-1 and c-2,
// not the c1 and c2 of the unset default.
constexpr const char* DocCssPrefix =
    "The prefix of the class names generated by <code>clean</code> and <code>decorate-inferred-ul</code>. The value "
    "must be a CSS identifier (letters, digits not in first place, hyphens not in first place, characters above "
    "U+00A0 and backslash escapes); a hyphen is added to it, so <code>my</code> gives the classes "
    "<code>my-1</code>, <code>my-2</code> and so on. Default: unset, which gives <code>c1</code>, "
    "<code>c2</code>, ...";
// The quotes around the sample identifier are part of what the user has to type, so they stand
// inside the code element as &quot;. The HTML5 DOCTYPE is quoted in the text of html5 as well, and
// the two have to match.
constexpr const char* DocDoctype =
    "The document type written to HTML and XHTML output. <code>auto</code> (the default) chooses the version the "
    "content fits and keeps a matching DOCTYPE of the input; <code>omit</code> writes none; <code>strict</code> "
    "writes HTML 4.01 Strict (XHTML 1.0 Strict for XHTML output); <code>transitional</code>, or "
    "<code>loose</code>, writes HTML 4.01 Transitional (XHTML 1.0 Transitional); <code>html5</code> writes "
    "<code>&lt;!DOCTYPE html&gt;</code>, as <code>auto</code> does whenever the <code>html5</code> profile is "
    "on; <code>keep</code> writes the DOCTYPE of the input as it was written, and none for a page read "
    "without one, so that a browser lays the page out in the same mode. A public identifier between "
    "quotes, such as <code>&quot;-//W3C//DTD HTML 4.01//EN&quot;</code>, is written as given for XHTML output "
    "(with an empty system identifier); HTML output then keeps the DOCTYPE of the input. Words are compared "
    "without regard to case.";
// keep-drawn-empty still counts an empty paragraph among the elements that draw nothing. To keep
// empty paragraphs, this is the option its related list leads to.
constexpr const char* DocDropEmptyParas =
    "When <code>yes</code> (the default), empty <code>p</code> elements are removed. With <code>no</code> they "
    "are kept.";
// The closing remark about classes marks the real difference from clean. Here the styles stay in
// style attributes, which is also why css-prefix names clean and not this option as a source of
// generated classes.
constexpr const char* DocDropFontTags =
    "When <code>yes</code>, <code>font</code> elements are removed and their content kept, and "
    "<code>center</code> elements are removed with their content kept and a <code>br</code> after it. The rest of "
    "the presentational rewriting described for <code>clean</code> is done as well, into <code>style</code> "
    "attributes; only <code>clean</code> moves styles into classes. Default: <code>no</code>.";
constexpr const char* DocDropProprietaryAttributes =
    "When <code>yes</code>, attributes that belong to no version of HTML the element allows (proprietary "
    "attributes such as <code>bordercolor</code> on <code>table</code>, and attributes of unknown names) are "
    "removed after being reported. With <code>no</code> (the default) they are reported and kept.";
// The implication is told from both ends: here as implying enclose-text, there as being switched
// on by this option. It runs one way only, as enclose-text alone does not bring in forms, noscript
// elements or block quotes.
constexpr const char* DocEncloseBlockText =
    "When <code>yes</code>, text and inline elements at the start of a <code>form</code>, <code>noscript</code> "
    "or <code>blockquote</code> element are wrapped in a new <code>p</code> element, so that the document fits "
    "the Strict versions. Implies <code>enclose-text</code>. Default: <code>no</code>.";
constexpr const char* DocEncloseText =
    "When <code>yes</code>, every run of text and inline elements directly inside <code>body</code> is wrapped "
    "in a new <code>p</code> element, so that the document fits the Strict versions. Default: <code>no</code>; "
    "<code>enclose-block-text</code> switches it on.";
// The three characters in the second half are escaped once, so the reader sees the bare
// characters. To show a reference itself, as quote-ampersand does, the ampersand has to be escaped
// a second time.
constexpr const char* DocEscapeCdata =
    "When <code>yes</code>, CDATA sections (<code>&lt;![CDATA[...]]&gt;</code>) are written as ordinary text, "
    "with <code>&lt;</code>, <code>&gt;</code> and <code>&amp;</code> escaped as needed. Default: "
    "<code>no</code>.";
// The backslash is handled by this option alone; the characters that fix-uri lists for escaping do
// not include it. Neither row has a related list, so the split is visible only by reading both
// texts.
constexpr const char* DocFixBackslash =
    "When <code>yes</code> (the default), backslashes in URI attribute values such as <code>href</code> and "
    "<code>src</code> are replaced by forward slashes. With <code>no</code> they are only reported.";
// In a comment holding a--b, the default replaces both hyphens and gives a==b. With no the first
// hyphen stays and only the second changes, which is already enough to break up the pair.
constexpr const char* DocFixBadComments =
    "When <code>yes</code> (the default), a pair of hyphens inside a comment, which ends the comment in SGML, "
    "becomes <code>==</code>. With <code>no</code> only the second hyphen of the pair is replaced. The pair is "
    "reported either way.";
// Escaping works on bytes, not characters. A space is the single byte 0x20 and gives one escape,
// while U+00E9 in UTF-8 is the two bytes C3 and A9 and gives two. Naming the letter by its code
// point keeps this source line plain ASCII.
constexpr const char* DocFixUri =
    "When <code>yes</code> (the default), characters not allowed in URI attribute values (space, control "
    "characters, <code>&lt;</code>, <code>&gt;</code> and every non-ASCII character) are escaped as "
    "<code>%XX</code> with their byte values, so <code>a b</code> becomes <code>a%20b</code> and "
    "the letter U+00E9 written in UTF-8 becomes <code>%C3%A9</code>. With <code>no</code> they are only "
    "reported.";
constexpr const char* DocHideComments =
    "When <code>yes</code>, comments are left out of the output. Default: <code>no</code>.";
// XHTML output reaches this option through a chain: output-xhtml switches on output-xml, and
// output-xml switches this one off. The text of output-xhtml mentions only the first step, so the
// effect is spelled out here.
constexpr const char* DocHideEndtags =
    "When <code>yes</code>, HTML output leaves out end tags that HTML allows to be omitted (such as "
    "<code>&lt;/p&gt;</code> and <code>&lt;/li&gt;</code>), and also the start tags of <code>html</code>, "
    "<code>head</code> and <code>body</code> when they have no attributes. Default: <code>no</code>; XML and "
    "XHTML output switch it off.";
// The default given in the text is the library's, and the last sentence gives the command's, which
// differs. Six descriptions carry such a sentence: this one, browser-tree, keep-drawn-empty,
// keep-inline-spaces, keep-tabs and html5. A change to the command's defaults has to be repeated
// in each text it affects.
constexpr const char* DocBrowserRawText =
    "When <code>yes</code>, the text of <code>script</code> and <code>style</code> ends where a browser ends "
    "it: at the first end tag of the element, but for a script's <code>&lt;/script&gt;</code> inside a run "
    "opened by <code>&lt;!--</code> and <code>&lt;script&gt;</code>; the text is kept as written, with no "
    "escape inserted, so that the page written out ends its scripts where the page read did. With "
    "<code>no</code> (the default) an end tag inside a script's string or comment is kept in the script and "
    "written with a backslash after its <code>&lt;</code>. The <code>plume</code> command defaults to <code>yes</code>.";
// The promise about attribute values overlaps with literal-attributes, which also keeps white
// space as written. A reader who wants only that effect can use literal-attributes without the
// changes to tree repair.
constexpr const char* DocBrowserTree =
    "When <code>yes</code>, the tree is repaired as a browser builds it from the page, whatever HTML or "
    "XHTML version its DOCTYPE declares, so that the page written out is read into the tree the page read "
    "was: attribute values keep their white space as written and a bare value the <code>/</code> before "
    "<code>&gt;</code>, an empty table row stays empty, and elements stay where a browser puts them. The "
    "<code>html5</code> profile implies it. With <code>no</code> (the default) a page held to an "
    "older version is repaired by that version's rules. The <code>plume</code> command defaults to "
    "<code>yes</code>.";
// Whether an empty element stays can depend on its parent. A span without attributes is kept when
// it is the whole content of an element with a class, as the style sheet may draw it, but is
// dropped when it stands among other content.
constexpr const char* DocKeepDrawnEmpty =
    "When <code>yes</code>, empty elements that a browser still draws are kept: list items, table cells, "
    "form controls and options, media, frames and canvases, and any empty element that a style sheet or a "
    "script finds by its <code>class</code>, <code>id</code>, <code>style</code>, <code>role</code>, "
    "<code>aria-*</code> or <code>data-*</code> attribute (an icon's <code>&lt;i class&gt;</code>, a "
    "placeholder), or that is all such an element holds (the <code>span</code> a style sheet draws as a "
    "label's bars); empty elements that draw nothing (a <code>span</code> or a <code>b</code> without "
    "attributes, an empty paragraph) are still dropped. With <code>no</code> (the "
    "default) every empty element that may go is dropped. The <code>plume</code> command defaults to "
    "<code>yes</code>.";
// Take a bold word followed by a space inside the element and then another word. With yes the
// space stays in front of the end tag; with no it moves behind it. The words stay apart either
// way, but an underline or a script sees a different text.
constexpr const char* DocKeepInlineSpaces =
    "When <code>yes</code>, a space at the start or the end of an inline element (<code>a</code>, "
    "<code>b</code>, <code>span</code>, ...) stays inside it, where the input had it, and lines are broken "
    "only where the text has white space, never between a word and the tag beside it: the text a browser "
    "shows, underlines or hands to a script is the text that was read. White space is still collapsed to one "
    "space and the lines between blocks re-indented. With <code>no</code> (the default) such a space moves out "
    "of the element, before its start tag or after its end tag. The <code>plume</code> command defaults to "
    "<code>yes</code>.";
constexpr const char* DocKeepTabs =
    "When <code>yes</code>, a tab is read as a tab, so that preformatted text, <code>textarea</code> and "
    "scripts keep their tabs; elsewhere a tab is white space like a space. With <code>no</code> (the "
    "default) each tab is expanded to spaces up to the next <code>tab-size</code> column of the input. The "
    "<code>plume</code> command defaults to <code>yes</code>.";
// The auto value sorts pages by what they declare: a page without a DOCTYPE is read as HTML5, one
// that names HTML 4.01 is not, and neither is XML input. The command's default is therefore auto
// here, where the other five options with a default of their own for the command go to yes.
constexpr const char* DocHtml5 =
    "Whether the page is read and written as an HTML5 page: its elements (<code>section</code>, "
    "<code>nav</code>, <code>video</code>, ...), its repair rules (an <code>a</code> may hold blocks, form "
    "controls need no <code>form</code>), its attributes (<code>data-*</code>, <code>aria-*</code>, "
    "<code>role</code>, <code>required</code>, <code>srcset</code>, ...; boolean ones written bare in HTML and "
    "as <code>required=&quot;required&quot;</code> in XHTML), its named character references (<code>&amp;Gopf;</code>, "
    "<code>&amp;NotSubset;</code>, ...), its DOCTYPE <code>&lt;!DOCTYPE html&gt;</code>, and warnings for the "
    "elements and attributes it made obsolete. <code>yes</code> always, <code>no</code> (the default) "
    "never: the older versions' element set and rules alone. <code>auto</code> reads every page so unless the "
    "input is XML (<code>input-xml</code>) or its DOCTYPE names HTML 2.0 to 4.01 or XHTML 1.x. The "
    "<code>plume</code> command defaults to <code>auto</code>.";
constexpr const char* DocIndentCdata =
    "When <code>yes</code>, CDATA sections are indented like the surrounding content. With <code>no</code> (the "
    "default) they start at the beginning of a line.";
// The effects chain on. output-xml, switched on here, has its own text saying that it switches
// quote-ampersand on and hide-endtags off, so both follow from this option although it does not
// list them.
constexpr const char* DocInputXml =
    "When <code>yes</code>, the input is read as well-formed XML: no HTML content models are applied, element and "
    "attribute names keep their case, and the output is XML. Switches on <code>output-xml</code> and "
    "<code>assume-xml-procins</code> and off <code>output-xhtml</code>. Default: <code>no</code>.";
// With two class attributes a and b, yes gives one attribute holding both names. At the defaults
// only b is left, because repeated-attributes then keeps the last.
constexpr const char* DocJoinClasses =
    "When <code>yes</code>, an element with several <code>class</code> attributes keeps one, holding all the "
    "class names separated by blanks. With <code>no</code> (the default) <code>repeated-attributes</code> decides "
    "which one stays.";
// The default is the opposite of the one for join-classes: repeated styles are joined unless told
// otherwise, repeated classes are not. The similar wording of the two texts makes this easy to
// miss when one is copied to the other.
constexpr const char* DocJoinStyles =
    "When <code>yes</code> (the default), an element with several <code>style</code> attributes keeps one, holding "
    "all the style properties. With <code>no</code>, <code>repeated-attributes</code> decides which one stays.";
// As an example of the default, a value written as a blank, x, two blanks, y and a blank is
// reduced to x, one blank and y.
constexpr const char* DocLiteralAttributes =
    "When <code>yes</code>, attribute values are kept exactly as written. With <code>no</code> (the default) "
    "runs of white space inside a value become one space, line breaks become spaces and leading and trailing "
    "white space is removed (except in <code>alt</code>, <code>title</code>, <code>value</code> and "
    "<code>prompt</code>).";
constexpr const char* DocLogicalEmphasis =
    "When <code>yes</code>, <code>i</code> elements become <code>em</code> and <code>b</code> elements become "
    "<code>strong</code>. Default: <code>no</code>.";
constexpr const char* DocLowerLiterals =
    "When <code>yes</code> (the default), attribute values that HTML defines as fixed words (such as the "
    "<code>type</code> of a <code>ul</code>, <code>Disc</code> becoming <code>disc</code>) are written in lower "
    "case. XHTML input is always lowered this way.";
// This text and the one for merge-spans are the same word for word except for the element name, so
// a correction to either belongs in both.
constexpr const char* DocMergeDivs =
    "How a <code>div</code> whose only child is another <code>div</code> is merged into one: <code>yes</code> "
    "merges always (an <code>id</code> of the inner element is then lost), <code>auto</code> (the default) merges "
    "unless both have an <code>id</code>, moving the inner element's attributes and styles to the outer one, and "
    "<code>no</code> never merges. Merging is part of the rewriting done by <code>clean</code> and "
    "<code>drop-font-tags</code>.";
// Suppose the inner element has the id b. If the outer one has no id, auto merges and b moves
// outwards. If the outer one has the id a, auto leaves the two nested, whereas yes merges them and
// b is lost.
constexpr const char* DocMergeSpans =
    "How a <code>span</code> whose only child is another <code>span</code> is merged into one: <code>yes</code> "
    "merges always (an <code>id</code> of the inner element is then lost), <code>auto</code> (the default) merges "
    "unless both have an <code>id</code>, moving the inner element's attributes and styles to the outer one, and "
    "<code>no</code> never merges. Merging is part of the rewriting done by <code>clean</code> and "
    "<code>drop-font-tags</code>.";
// The ampersand of each sample is itself escaped, so the page shows the reference. With a bare
// ampersand the browser would decode it and show the letter instead. Both samples name the same
// character: hexadecimal E9 is 14 * 16 + 9 = 233.
constexpr const char* DocNcr =
    "When <code>yes</code> (the default), numeric character references such as <code>&amp;#233;</code> and "
    "<code>&amp;#xE9;</code> are read as the characters they name, except in <code>big5</code> and "
    "<code>shiftjis</code> input. With <code>no</code> they stay text as written.";
// The four texts for new tags repeat the same rules on separators, continued lines and replacing
// earlier names. The rules are common to the group, so a change to one of them has to be made four
// times.
constexpr const char* DocNewBlocklevelTags =
    "Names of block-level elements to accept besides those of HTML, separated by commas or blanks, for example "
    "<code>cfoutput, cfquery</code>; a list may go on in lines that start with a blank. They may hold block and "
    "inline content. Setting the option again replaces the names declared before. Default: unset.";
constexpr const char* DocNewEmptyTags =
    "Names of empty elements to accept besides those of HTML, separated by commas or blanks, for example "
    "<code>cfelse</code>; a list may go on in lines that start with a blank. Such an element has no content and "
    "no end tag. Setting the option again replaces the names declared before. Default: unset.";
constexpr const char* DocNewInlineTags =
    "Names of inline elements to accept besides those of HTML, separated by commas or blanks, for example "
    "<code>cfif, cfelse</code>; a list may go on in lines that start with a blank. They may hold text and "
    "inline elements. Setting the option again replaces the names declared before. Default: unset.";
// Elements declared here also come under add-xml-space, whose text counts them among the elements
// that receive the xml:space attribute in XML output.
constexpr const char* DocNewPreTags =
    "Names of elements to accept besides those of HTML whose content is preformatted like <code>pre</code>: "
    "white space is kept and lines are not wrapped. Names are separated by commas or blanks; a list may go on in "
    "lines that start with a blank. Setting the option again replaces the names declared before. "
    "Default: unset.";
// For U+00E9 the choice is between the number 233 and the name eacute. The setting decides the
// form of a reference, not whether one is needed: that depends on the output encoding and, for the
// no-break space, on quote-nbsp.
constexpr const char* DocNumericEntities =
    "When <code>yes</code>, characters that the output encoding cannot hold are written as numeric references "
    "(<code>&amp;#233;</code>) instead of named entities (<code>&amp;eacute;</code>), and a no-break space as "
    "<code>&amp;#160;</code>. With <code>no</code> (the default) a name is used where the document's version has "
    "one.";
// This is the counterweight to the automatic switch described for output-xhtml, where input
// recognised as XHTML would otherwise lead to XHTML output.
constexpr const char* DocOutputHtml =
    "When <code>yes</code>, output is HTML even when the input is XHTML or carries XML attributes; a DOCTYPE of "
    "XHTML input is replaced by one for HTML. Default: <code>no</code>.";
// The options named here are only the direct effects. Through output-xml the changes to
// quote-ampersand and hide-endtags follow as well.
constexpr const char* DocOutputXhtml =
    "When <code>yes</code>, output is XHTML: lower-case names, end tags for every element, "
    "<code> /&gt;</code> for empty elements, the XHTML namespace on <code>html</code> and an XHTML DOCTYPE. "
    "Switches on <code>output-xml</code> and off <code>uppercase-tags</code> and "
    "<code>uppercase-attributes</code>. Input recognised as XHTML (by its DOCTYPE, the XHTML namespace or XML "
    "attributes) turns it on. Default: <code>no</code>.";
// The encodings excepted here are the same six that add-xml-decl lists, where the UTF-16 ones are
// spelled out as utf16le, utf16be and utf16. With latin1 output the declaration is switched on;
// with ascii output it is left as it was set. The two lists have to stay equal.
constexpr const char* DocOutputXml =
    "When <code>yes</code>, output is well-formed XML, printed without HTML rules for line breaks. Switches on "
    "<code>quote-ampersand</code>, off <code>hide-endtags</code>, on <code>add-xml-decl</code> for every output "
    "encoding but <code>raw</code>, <code>ascii</code>, <code>utf8</code> and the UTF-16 ones, and on "
    "<code>output-bom</code> for the UTF-16 encodings. Default: <code>no</code>; "
    "<code>input-xml</code> and <code>output-xhtml</code> switch it on.";
// The reference is escaped twice in the source: decoding &amp;amp; once leaves &amp;, which is
// what the reader has to see. Written with a single escape, the text would claim that an ampersand
// is written as an ampersand.
constexpr const char* DocQuoteAmpersand =
    "When <code>yes</code> (the default), an ampersand in text is written as <code>&amp;amp;</code>. With "
    "<code>no</code> it is written as it stands. Always on for XML output.";
// The apostrophe is shown as a numeric reference where the double quote has a name. HTML 4 defines
// quot but has no apos entity, so the number is the form that HTML and XML readers both
// understand.
constexpr const char* DocQuoteMarks =
    "When <code>yes</code>, double quotes in text are written as <code>&amp;quot;</code> and apostrophes as "
    "<code>&amp;#39;</code>. With <code>no</code> (the default) they are written as they stand, except where a "
    "quote would end an attribute value.";
// 160 is the decimal value of U+00A0. The numeric form for XML input fits the fact that XML
// predefines just five entity names, and nbsp is not one of them.
constexpr const char* DocQuoteNbsp =
    "When <code>yes</code> (the default), a no-break space is written as <code>&amp;nbsp;</code> (or "
    "<code>&amp;#160;</code> with <code>numeric-entities</code> or XML input). With <code>no</code> it is "
    "written like any other character, as the output encoding allows.";
// At the defaults the exception already applies to style, because join-styles is yes, but not to
// class, because join-classes is no. This option then decides for class and for the other repeated
// names.
constexpr const char* DocRepeatedAttributes =
    "Which of several attributes of the same name on one element is kept: <code>keep-first</code> or "
    "<code>keep-last</code> (the default). The others are removed and reported. <code>class</code> and "
    "<code>style</code> attributes are joined instead when <code>join-classes</code> or "
    "<code>join-styles</code> is <code>yes</code>.";
constexpr const char* DocReplaceColor =
    "When <code>yes</code>, colour values written as <code>#RRGGBB</code> that have a name in HTML are replaced "
    "by that name, so <code>#FF0000</code> becomes <code>red</code>. Default: <code>no</code>.";
// The printer has a separate entry for each case: PrintTree writes the document from its root, and
// PrintBody is used when only the body is wanted.
constexpr const char* DocShowBodyOnly =
    "Whether only the content of the <code>body</code> element is written, without the document around it: "
    "<code>yes</code> always, <code>no</code> (the default) never, <code>auto</code> when the input had no "
    "<code>body</code> start tag (a fragment).";
// The same switch is stated from the other side in output-xhtml, which turns off this option and
// uppercase-tags together. For input read as XML, the text of input-xml says instead that names
// keep their case.
constexpr const char* DocUppercaseAttributes =
    "When <code>yes</code>, attribute names are written in upper case. With <code>no</code> (the default) they "
    "are written in lower case. XHTML output switches it off.";
constexpr const char* DocUppercaseTags =
    "When <code>yes</code>, element names are written in upper case. With <code>no</code> (the default) they are "
    "written in lower case. XHTML output switches it off.";
// bare adds one more step to this clean-up, the removal of the attributes of the html element.
// That step is described only in the text of bare.
constexpr const char* DocWord2000 =
    "When <code>yes</code>, a document saved as a web page by Microsoft Word 2000 is cleaned: Word's conditional "
    "sections, Office elements and attributes and Mso styles are removed, list paragraphs become lists and "
    "preformatted paragraphs <code>pre</code>. Also declares <code>o:p</code> as an inline element. "
    "Documents that do not come from Word are left alone. Default: <code>no</code>.";

// ---- Descriptions: diagnostics ---------------------------------------------------------------
constexpr const char* DocAccessibilityCheck =
    "The priority level of the accessibility checks run on the document: <code>0</code> (the default) runs none "
    "and gives only the classic warnings and advice about missing <code>alt</code> and <code>summary</code>, "
    "server-side image maps and frames; <code>1</code>, <code>2</code> and <code>3</code> run the priority 1 "
    "checks, then also priority 2, then also priority 3. A value may be written with its description, such as "
    "<code>2 (Priority 2 Checks)</code>.";
// Only errors use up the limit. A page with a hundred warnings and two errors stays below the
// default of 6, so the warnings go on being printed, provided show-warnings is on.
constexpr const char* DocShowErrors =
    "The number of errors after which no more reports are shown: once that many errors have been counted, "
    "warnings, notes and further errors are still counted but no longer printed. <code>0</code> shows no report "
    "at all. Default: <code>6</code>.";
// Hiding and counting are separate, here as in show-errors: the totals stay the same whatever
// these two options are set to.
constexpr const char* DocShowWarnings =
    "When <code>yes</code> (the default), warnings are printed. With <code>no</code> they are counted but not "
    "shown, which helps to see the errors among many warnings.";

// ---- Descriptions: pretty printing --------------------------------------------------------------
constexpr const char* DocBreakBeforeBr =
    "When <code>yes</code>, a line break is written before a <code>br</code> element that follows other content "
    "(but not before one that follows another <code>br</code>). Default: <code>no</code>.";
// The print buffer makes an exception this text does not mention. WantIndent leaves out the
// indentation of a line whose wrap point lies inside a script string, because spaces written there
// would become part of the string.
constexpr const char* DocIndent =
    "Whether element content is indented: <code>no</code> (the default) indents nothing, <code>yes</code> "
    "indents the content of every block element, <code>auto</code> indents only where it cannot change the "
    "layout (for example not inside <code>p</code>, headings or <code>title</code>). The depth per level is "
    "<code>indent-spaces</code>.";
// The option has a second effect in the print buffer: WantIndent also asks it about lines whose
// wrap point lies inside an attribute value. With no such a line starts at the left edge, so that
// no indentation ends up in the value.
constexpr const char* DocIndentAttributes =
    "When <code>yes</code>, every attribute after the first starts a new line, aligned under the first. "
    "Default: <code>no</code>.";
// The reset to 0 overwrites the number the user gave. For a depth of 4 to take effect, indent
// therefore has to be yes or auto by the time the options are made consistent.
constexpr const char* DocIndentSpaces =
    "The number of spaces each level of indentation adds, when <code>indent</code> is <code>yes</code> or "
    "<code>auto</code>; a whole number. Default: <code>2</code>. While <code>indent</code> is <code>no</code> "
    "it is set to <code>0</code> whenever the options are made consistent (when a document is parsed or a "
    "configuration file has been read).";
// Several options bear on whether the document is written. This one rules it out altogether, while
// force-output and write-back matter only when errors remain.
constexpr const char* DocMarkup =
    "When <code>yes</code> (the default), the repaired document is written. With <code>no</code> nothing is "
    "written, which is useful to obtain only the reports.";
// The two sides of the break come from the class in PunctuationTable. PunctuationWrapPoint answers
// BreakBefore for classes 4 and 5, the opening marks and initial quotes, and BreakAfter for the
// other rows. A character that is not in the table gives no break.
constexpr const char* DocPunctuationWrap =
    "When <code>yes</code>, lines may also be broken before opening and after other punctuation characters, as "
    "is usual for Chinese and Japanese text. Applies to the UTF-8 and UTF-16 output encodings. Default: "
    "<code>no</code>.";
constexpr const char* DocSortAttributes =
    "The order in which attributes are written: <code>none</code> (the default) keeps the order of the input, "
    "<code>alpha</code> sorts them by name.";
// split and slide-style are a pair for applications that make slides. The library only carries
// both values, so neither text may suggest an effect on the output.
constexpr const char* DocSplit =
    "Kept for applications that split a document into slides. The library stores and saves this value but does "
    "not act on it. Default: <code>no</code>.";
// With the default of 8, a tab after three characters becomes five spaces and a tab at column 8
// becomes eight, as the distance runs to the next stop. The expansion takes place only while
// keep-tabs is no.
constexpr const char* DocTabSize =
    "The distance between tab stops, used to turn tab characters of the input into spaces; a whole number. With "
    "<code>0</code> a tab becomes a single space. Default: <code>8</code>.";
// In the print buffer an empty line comes from FlushLine called with nothing in the line, which
// writes just the line end. CondFlushLine writes nothing in that case, so it cannot add one.
constexpr const char* DocVerticalSpace =
    "When <code>yes</code>, empty lines are added between block elements to make the output easier to read. "
    "Default: <code>no</code>.";
// The print buffer compares this number with the indentation plus the length of the line, so
// indentation uses up part of the margin: at 68, an indentation of 8 leaves 60. The test is >=, so
// a width of 0 passed to it unchanged would count as reached by any line; the value no line
// reaches is WrapSuspended.
constexpr const char* DocWrap =
    "The right margin for line wrapping: lines longer than this many characters are broken at spaces where "
    "possible. <code>0</code> turns wrapping off. Default: <code>68</code>.";
// wrap-asp and wrap-jste work as one switch: the text of each asks for the other to be yes too, so
// setting either to no stops wrapping in both kinds of block. The sentence has to stay in both
// texts.
constexpr const char* DocWrapAsp =
    "When <code>yes</code> (the default), long lines inside ASP blocks (<code>&lt;% ... %&gt;</code>) may be "
    "wrapped; <code>wrap-jste</code> must be <code>yes</code> as well. With <code>no</code> their text is "
    "written unchanged.";
// When the print buffer breaks a value with WrapAttrValueLine, it writes a space in front of the
// line end, or a backslash if the break falls inside a script string literal.
constexpr const char* DocWrapAttributes =
    "When <code>yes</code>, long attribute values may be wrapped onto further lines. With <code>no</code> (the "
    "default) a value is never broken. <code>content</code>, <code>value</code> and <code>alt</code> are never "
    "wrapped, and neither is anything in XML or XHTML output.";
constexpr const char* DocWrapJste =
    "When <code>yes</code> (the default), long lines inside JSTE blocks (<code>&lt;# ... #&gt;</code>) may be "
    "wrapped; <code>wrap-asp</code> must be <code>yes</code> as well. With <code>no</code> their text is written "
    "unchanged.";
// Unlike wrap-asp and wrap-jste, this option does not depend on another one, so the text rightly
// lacks their extra condition.
constexpr const char* DocWrapPhp =
    "When <code>yes</code> (the default), long lines inside PHP blocks (<code>&lt;? ... ?&gt;</code>) may be "
    "wrapped. With <code>no</code> their text is written unchanged.";
// The backslash comes from the print buffer. WrapLine and WrapAttrValueLine write it in front of
// the line end when WrapInString finds that the literal began before the wrap point. Without it
// the line end would cut a script string in two.
constexpr const char* DocWrapScriptLiterals =
    "When <code>yes</code>, string literals in script attributes (such as <code>onclick</code>) may be wrapped; "
    "the break is written with a backslash so that the script stays valid. Default: <code>no</code>.";
constexpr const char* DocWrapSections =
    "When <code>yes</code> (the default), long lines inside marked sections (<code>&lt;![ ... ]&gt;</code>) may "
    "be wrapped. With <code>no</code> their text is written unchanged.";

// ---- Descriptions: encoding -----------------------------------------------------------------------
constexpr const char* DocAsciiChars =
    "When <code>yes</code> together with <code>clean</code>, typographic characters in text are replaced by "
    "plain ones: en and em dashes by <code>-</code>, curly single quotes by an apostrophe and curly double "
    "quotes by a plain double quote. Default: <code>no</code>.";
// Fourteen values are listed, and the text of input-encoding relies on that number when it speaks
// of encodings beyond the fourteen. The default ascii, which reads latin1 and writes ascii, also
// has to match the defaults given for the input and output options.
constexpr const char* DocCharEncoding =
    "Sets the input and the output encoding at once. Values: <code>raw</code>, <code>ascii</code> (the "
    "default), <code>latin0</code>, <code>latin1</code>, <code>utf8</code>, <code>iso2022</code>, "
    "<code>mac</code>, <code>win1252</code>, <code>ibm858</code>, <code>utf16le</code>, <code>utf16be</code>, "
    "<code>utf16</code>, <code>big5</code>, <code>shiftjis</code>, in any case. <code>ascii</code> reads "
    "<code>latin1</code> and writes <code>ascii</code>; <code>latin0</code>, <code>mac</code>, "
    "<code>win1252</code> and <code>ibm858</code> read that encoding and write <code>ascii</code>; every other "
    "value sets both to itself.";
// auto is accepted for input only and is therefore missing from the values of char-encoding. A
// byte-order mark wins over a fixed setting as well, not only over the other clues that auto looks
// for.
constexpr const char* DocInputEncoding =
    "The encoding the input is read in, one of the values of <code>char-encoding</code>, or "
    "<code>auto</code>. Default: <code>latin1</code>. A byte-order mark at the start of the input overrides "
    "it for that document. With <code>auto</code> each document is read in the encoding its byte-order mark, "
    "its <code>meta</code> element (within its first 1024 bytes) or its XML declaration names, any label of "
    "the web's encodings counting; encodings beyond the fourteen are read through the C library's iconv. A "
    "document that declares none is read as UTF-8 when its bytes are valid UTF-8, as ISO-2022-JP when they "
    "are seven-bit with its escape sequences, and as windows-1252 otherwise.";
constexpr const char* DocLanguage =
    "A language code such as <code>en</code>, kept for applications. The library stores and saves this value "
    "but does not act on it; its messages are in English. Default: unset.";
// The print buffer knows nothing of this option: it hands a plain line feed to the stream, where
// the chosen ending has to be applied. A line holding a line feed is also marked as mixed, so it
// goes through the stream's encoder and not through the direct byte path.
constexpr const char* DocNewline =
    "The line ending written to the output, to redirected reports and to saved configuration files: "
    "<code>LF</code>, <code>CRLF</code> (the default) or <code>CR</code>, in any case.";
// The rule for UTF-16 XML output is also given under output-xml. It replaces the auto behaviour,
// so such output gets a mark even if the input had none.
constexpr const char* DocOutputBom =
    "Whether a byte-order mark is written at the start of UTF-8 and UTF-16 output: <code>yes</code>, "
    "<code>no</code>, or <code>auto</code> (the default), which writes one when the input began with one. XML "
    "output in a UTF-16 encoding sets it to <code>yes</code>. Other encodings never get a mark.";
// What happens to a character the encoding cannot hold is settled in two steps: this option
// decides that a reference is needed, and numeric-entities decides between a name and a number.
constexpr const char* DocOutputEncoding =
    "The encoding the output is written in, one of the values of <code>char-encoding</code>. Characters the "
    "encoding cannot hold are written as entity or numeric references. Default: <code>ascii</code>. It also "
    "names the character set in a Content-Type <code>meta</code> element that has one.";

// ---- Descriptions: miscellaneous ---------------------------------------------------------------------
constexpr const char* DocErrorFile =
    "The name of a file for the reports, kept for applications that open it; the library does not open it "
    "itself. Default: unset (reports go to the standard error stream).";
// The option matters only when errors were found. Warnings alone do not hold back the output, so a
// page with warnings is written under either setting.
constexpr const char* DocForceOutput =
    "When <code>yes</code>, the repaired document is written even when errors were found. With <code>no</code> "
    "(the default) no output is written while errors remain, and the notice that they must be fixed is "
    "printed.";
// Both options are needed for the editor form. With gnu-emacs set to yes but no file name given,
// reports keep the line and column wording, as there would be nothing to put in front of the first
// colon.
constexpr const char* DocGnuEmacs =
    "When <code>yes</code> and <code>gnu-emacs-file</code> names a file, reports start with "
    "<code>file:line:column:</code>, the form editors such as GNU Emacs can follow, instead of "
    "<code>line L column C -</code>. Default: <code>no</code>.";
constexpr const char* DocGnuEmacsFile =
    "The file name written at the start of each report when <code>gnu-emacs</code> is <code>yes</code>. "
    "Default: unset.";
// The times can be kept only if both ends are files. A document read from memory has no times to
// pass on, and output that does not go to a file has nowhere to put them.
constexpr const char* DocKeepTime =
    "When <code>yes</code>, a file saved after a document was read from a file gets the access and modification "
    "times of that input file, so that writing the repaired document back does not change them. Default: "
    "<code>no</code>.";
// The wording follows error-file, as the library treats both names alike: it stores them and
// leaves the opening to the application. The two rows name each other as related.
constexpr const char* DocOutputFile =
    "The name of a file for the repaired document, kept for applications that open it; the library does not "
    "open it itself. Default: unset (output goes to the target the application chooses).";
// Accessibility checks are run at levels 1 to 3 of accessibility-check, so the exception does not
// apply at its default level of 0.
constexpr const char* DocPlumeMark =
    "When <code>yes</code> (the default), a <code>meta</code> element naming Plume as the generator is added to "
    "the head (not while accessibility checks are run); one Plume added earlier is updated instead.";
// quiet and the show options cover separate parts of the messages. quiet drops the closing texts,
// while show-errors and show-warnings govern the reports, so getting no messages at all takes more
// than this option.
constexpr const char* DocQuiet =
    "When <code>yes</code>, the closing texts are not printed: the document type, the counts line, the summaries "
    "and notices. The reports on the document itself are still printed. Default: <code>no</code>.";
constexpr const char* DocSlideStyle =
    "The name of a style sheet for slides, kept for applications that split a document into slides. The library "
    "stores and saves this value but does not act on it. Default: unset.";
// With errors left, a save to a file goes ahead only if force-output is yes. That protects the
// input file, which would otherwise be overwritten by a document that is still faulty.
constexpr const char* DocWriteBack =
    "Set when the repaired document is to replace its input file. Saving to a file then writes nothing while "
    "errors remain, unless <code>force-output</code> is <code>yes</code>. Default: <code>no</code>.";

// ---- Descriptions: the two rows kept last ---------------------------------------------------------------
constexpr const char* DocDecorateInferredUl =
    "When <code>yes</code>, a <code>ul</code> element that was inferred (added around list items written without "
    "a list) is given the style <code>padding-left: 2ex; margin-left: 0ex; margin-top: 0ex; margin-bottom: "
    "0ex</code>, as a class with <code>clean</code> and as a <code>style</code> attribute otherwise, so that it "
    "looks as the author intended. Default: <code>no</code>.";
// As an example, eacute written as a reference in the input comes out as the same reference. It is
// not turned into the letter, and its ampersand is not escaped, which would make the reader see
// the reference as text.
constexpr const char* DocPreserveEntities =
    "When <code>yes</code>, entity references are kept as written in the input instead of being replaced by "
    "their characters, and ampersands are not escaped again. Default: <code>no</code>.";

}  // namespace

// A null third column means that the option has no related ones, so it has to be tested before a
// list is walked to its 0. The last row holds N_PLUME_OPTIONS and two null pointers, and a walk
// has to stop there before it uses the description. In C++ a const array at namespace scope is
// local to its source file unless an extern declaration has been seen first, so the header that
// declares it has to stay included.
const OptionDocRow OptionDocTable[] = {
    {OptAddXmlDecl, DocAddXmlDecl, RelAddXmlDecl},
    {OptAddXmlSpace, DocAddXmlSpace, nullptr},
    {OptAltText, DocAltText, nullptr},
    {OptAssumeXmlProcins, DocAssumeXmlProcins, nullptr},
    {OptBare, DocBare, nullptr},
    {OptBrowserRawText, DocBrowserRawText, RelBrowserRawText},
    {OptBrowserTree, DocBrowserTree, RelBrowserTree},
    {OptClean, DocClean, RelClean},
    {OptCssPrefix, DocCssPrefix, nullptr},
    {OptDoctype, DocDoctype, nullptr},
    {OptDropEmptyParas, DocDropEmptyParas, nullptr},
    {OptDropFontTags, DocDropFontTags, RelDropFontTags},
    {OptDropProprietaryAttributes, DocDropProprietaryAttributes, nullptr},
    {OptEncloseBlockText, DocEncloseBlockText, nullptr},
    {OptEncloseText, DocEncloseText, nullptr},
    {OptEscapeCdata, DocEscapeCdata, nullptr},
    {OptFixBackslash, DocFixBackslash, nullptr},
    {OptFixBadComments, DocFixBadComments, nullptr},
    {OptFixUri, DocFixUri, nullptr},
    {OptHideComments, DocHideComments, nullptr},
    {OptHideEndtags, DocHideEndtags, nullptr},
    {OptHtml5, DocHtml5, RelHtml5},
    {OptIndentCdata, DocIndentCdata, nullptr},
    {OptInputXml, DocInputXml, nullptr},
    {OptJoinClasses, DocJoinClasses, RelJoinClasses},
    {OptJoinStyles, DocJoinStyles, RelJoinStyles},
    {OptKeepDrawnEmpty, DocKeepDrawnEmpty, RelKeepDrawnEmpty},
    {OptKeepInlineSpaces, DocKeepInlineSpaces, RelKeepInlineSpaces},
    {OptKeepTabs, DocKeepTabs, RelKeepTabs},
    {OptLiteralAttributes, DocLiteralAttributes, nullptr},
    {OptLogicalEmphasis, DocLogicalEmphasis, nullptr},
    {OptLowerLiterals, DocLowerLiterals, nullptr},
    {OptMergeDivs, DocMergeDivs, RelMergeDivs},
    {OptMergeSpans, DocMergeSpans, RelMergeSpans},
    {OptNcr, DocNcr, nullptr},
    {OptNewBlocklevelTags, DocNewBlocklevelTags, RelNewBlocklevelTags},
    {OptNewEmptyTags, DocNewEmptyTags, RelNewEmptyTags},
    {OptNewInlineTags, DocNewInlineTags, RelNewInlineTags},
    {OptNewPreTags, DocNewPreTags, RelNewPreTags},
    {OptNumericEntities, DocNumericEntities, RelNumericEntities},
    {OptOutputHtml, DocOutputHtml, nullptr},
    {OptOutputXhtml, DocOutputXhtml, nullptr},
    {OptOutputXml, DocOutputXml, nullptr},
    {OptQuoteAmpersand, DocQuoteAmpersand, nullptr},
    {OptQuoteMarks, DocQuoteMarks, nullptr},
    {OptQuoteNbsp, DocQuoteNbsp, nullptr},
    {OptRepeatedAttributes, DocRepeatedAttributes, RelRepeatedAttributes},
    {OptReplaceColor, DocReplaceColor, nullptr},
    {OptShowBodyOnly, DocShowBodyOnly, nullptr},
    {OptUppercaseAttributes, DocUppercaseAttributes, nullptr},
    {OptUppercaseTags, DocUppercaseTags, nullptr},
    {OptWord2000, DocWord2000, nullptr},
    {OptAccessibilityCheck, DocAccessibilityCheck, nullptr},
    {OptShowErrors, DocShowErrors, nullptr},
    {OptShowWarnings, DocShowWarnings, nullptr},
    {OptBreakBeforeBr, DocBreakBeforeBr, nullptr},
    {OptIndent, DocIndent, RelIndent},
    {OptIndentAttributes, DocIndentAttributes, nullptr},
    {OptIndentSpaces, DocIndentSpaces, RelIndentSpaces},
    {OptMarkup, DocMarkup, nullptr},
    {OptPunctuationWrap, DocPunctuationWrap, nullptr},
    {OptSortAttributes, DocSortAttributes, nullptr},
    {OptSplit, DocSplit, nullptr},
    {OptTabSize, DocTabSize, nullptr},
    {OptVerticalSpace, DocVerticalSpace, nullptr},
    {OptWrap, DocWrap, nullptr},
    {OptWrapAsp, DocWrapAsp, nullptr},
    {OptWrapAttributes, DocWrapAttributes, RelWrapAttributes},
    {OptWrapJste, DocWrapJste, nullptr},
    {OptWrapPhp, DocWrapPhp, nullptr},
    {OptWrapScriptLiterals, DocWrapScriptLiterals, RelWrapScriptLiterals},
    {OptWrapSections, DocWrapSections, nullptr},
    {OptAsciiChars, DocAsciiChars, RelAsciiChars},
    {OptCharEncoding, DocCharEncoding, RelCharEncoding},
    {OptInputEncoding, DocInputEncoding, RelInputEncoding},
    {OptLanguage, DocLanguage, nullptr},
    {OptNewline, DocNewline, nullptr},
    {OptOutputBom, DocOutputBom, nullptr},
    {OptOutputEncoding, DocOutputEncoding, RelOutputEncoding},
    {OptErrorFile, DocErrorFile, RelErrorFile},
    {OptForceOutput, DocForceOutput, nullptr},
    {OptGnuEmacs, DocGnuEmacs, nullptr},
    {OptGnuEmacsFile, DocGnuEmacsFile, nullptr},
    {OptKeepTime, DocKeepTime, nullptr},
    {OptOutputFile, DocOutputFile, RelOutputFile},
    {OptPlumeMark, DocPlumeMark, nullptr},
    {OptQuiet, DocQuiet, nullptr},
    {OptSlideStyle, DocSlideStyle, nullptr},
    {OptWriteBack, DocWriteBack, nullptr},
    {OptDecorateInferredUl, DocDecorateInferredUl, nullptr},
    {OptPreserveEntities, DocPreserveEntities, nullptr},
    {N_PLUME_OPTIONS, nullptr, nullptr},
};

// The array takes its size from its rows, so this division counts them: 91 options and the end row
// make 92. Adding or removing a row without changing OptionDocRowCount stops the build. Only the
// number is checked; that each option is paired with its own description and list has to be seen
// to by hand.
static_assert(sizeof OptionDocTable / sizeof OptionDocTable[0] == OptionDocRowCount + 1,
              "one row per documented option and the end row");

}  // namespace plume
