/*
 * Runs 20,000 random fragments of 1 to 60 pieces through parsing and then clean-up, all on one
 * document, so a round also meets whatever state the former one left there. A round fails when its
 * parse uses up the token budget. The resulting tree is not compared with anything, and clean-up
 * passes if it returns. Reports collect in a local buffer that is emptied after each round.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include "counting_allocator.h"
#include "document.h"
#include "tree_dump.h"
#include <plume/pipeline.h>
namespace plume { namespace {
using testing::DocumentTest;
TEST_F(DocumentTest, PipelineFuzz) {
    static const char* const pieces[] = {
        "<p>", "</p>", "<b>", "</b>", "<i>", "</i>", "<a href=x>", "</a>", "<a>", "<font>",
        "</font>", "<div>", "</div>", "<ul>", "</ul>", "<ol>", "</ol>", "<li>", "</li>", "<dl>",
        "</dl>", "<dt>", "<dd>", "</dt>", "<table>", "</table>", "<tr>", "</tr>", "<td>", "</td>",
        "<th>", "<tbody>", "</tbody>", "<caption>", "<colgroup>", "<col>", "<form>", "</form>",
        "<select>", "</select>", "<option>", "<optgroup>", "</optgroup>", "<textarea>", "</textarea>",
        "<pre>", "</pre>", "<xmp>", "<h1>", "</h1>", "<h2>", "<center>", "</center>", "<hr>",
        "<br>", "</br>", "<meta name=a>", "<link>", "<title>", "<object>", "</object>", "<param>",
        "<map>", "<area>", "<q>", "</q>", "<span>", "</span>", "<address>", "<blockquote>",
        "<input>", "<img>", "<body>", "</body>", "<html>", "</html>", "<head>", "<frame>",
        "<frameset>", "<noframes>", "<iframe>", "<foo>", "</foo>", "<!-- c -->", "text ", " ",
        "x", "<nobr>", "<applet>", "<listing>", "<dir>", "<menu>", "<del>", "</del>", "<ins>",
        "<label>", "<button>", "</button>", "<fieldset>", "<legend>", "<sub>", "<small>",
    };
    const size_t alphabet = sizeof pieces / sizeof pieces[0];
    // A fixed seed makes the same fragments on every run, so a failing one comes up again.
    std::mt19937 random(99);
    Buffer errors; BufferInitWithAllocator(&errors, doc->allocator);
    SetErrorBuffer(doc, &errors);
    for (int round = 0; round < 20000; ++round) {
        size_t count = 1 + random() % 60;
        std::string html;
        for (size_t n = 0; n < count; ++n) html += pieces[random() % alphabet];
        doc->tokenReads = 0;
        // One piece allows 128 reads and 60 allow 3,904; reaching the limit fails the round.
        doc->tokenReadLimit = 64 * (count + 1);
        ParseStringValue(doc, html.c_str());
        ASSERT_LT(doc->tokenReads, doc->tokenReadLimit) << html;
        CleanAndRepair(doc);
        BufferClear(&errors);
    }
    // The buffer is local and the document outlives it, so it is detached before it is freed.
    SetErrorBuffer(doc, nullptr);
    BufferFree(&errors);
}
}}
