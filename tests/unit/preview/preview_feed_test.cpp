// The feed between the row writer and the viewers: every viewer sees every row once, in
// bounded updates, whenever it joins; the end comes after the last row.
#include "preview/preview_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "preview/preview_events.h"

namespace zorvex {
namespace {

constexpr std::chrono::milliseconds NO_WAIT{0};

// A feed of a width x height picture whose row y is grey level y / 255.
void feed_rows(Preview_Feed& feed, int width, int first, int last)
{
    // put_row is given no length, so the width here must be the one passed to begin.
    std::vector<Colour> row(static_cast<std::size_t>(width) + 1);
    for (int y = first; y < last; ++y) {
        for (Colour& c : row) c = Colour{y / 255.0, y / 255.0, y / 255.0, 0.0};
        // The last argument is the ray count so far: 10 per line number, so row 4 leaves the 40
        // that the final view reports.
        feed.put_row(row.data(), y, 10L * y);
    }
}

// Everything a viewer is sent until the end: the rows' bytes by line, and the views.
struct Watched {
    std::vector<std::string> rows;
    std::vector<Feed_View> views;
};

// Plays one viewer from its first take to the end. The feed must already be finished or closed: a
// take with nothing new also returns true, so on a running feed this loop would not stop. The
// height must cover the lines sent, as they index rows.
Watched watch(Preview_Feed& feed, int height)
{
    Watched seen;
    seen.rows.resize(static_cast<std::size_t>(height));
    Viewer_Cursor cursor;
    Feed_View view;
    while (feed.take(cursor, view, NO_WAIT)) {
        const std::size_t row_size = view.row_count ? view.pixels.size() / view.row_count : 0;
        // Rows are appended, not assigned, so a line sent twice doubles its string and fails the
        // comparison.
        for (int i = 0; i < view.row_count; ++i)
            seen.rows[static_cast<std::size_t>(view.first_line + i)] +=
                view.pixels.substr(i * row_size, row_size);
        seen.views.push_back(view);
    }
    return seen;
}

TEST(PreviewFeed, ViewerJoiningLateGetsEveryRowOnceThenTheEnd)
{
    Preview_Feed feed;
    feed.set_scene("a.zorv");
    const std::string echo = "\nZorvex Options in effect: +d03\n-ia.zorv \n";
    feed.add_output(echo.data(), echo.size());
    feed.begin(4, 6, 1, 5);
    feed_rows(feed, 4, 1, 5);
    feed.finish(Run_State::FINISHED, "report");

    const Watched seen = watch(feed, 6);
    ASSERT_FALSE(seen.views.empty());
    EXPECT_TRUE(seen.views.front().run);
    EXPECT_EQ(seen.views.front().options, "+d03\n-ia.zorv ");
    EXPECT_TRUE(seen.views.front().image);
    EXPECT_EQ(seen.rows[0], "");
    // Grey y / 255 comes back as the byte y, three bytes for each of four pixels: 12 bytes.
    for (int y = 1; y < 5; ++y) EXPECT_EQ(seen.rows[y], std::string(12, static_cast<char>(y))) << y;
    EXPECT_EQ(seen.rows[5], "");
    const Feed_View& last = seen.views.back();
    EXPECT_TRUE(last.end);
    EXPECT_EQ(last.state, Run_State::FINISHED);
    EXPECT_EQ(last.rows_done, 4);
    EXPECT_EQ(last.rays, 40);
    EXPECT_EQ(last.report, "report");
}

TEST(PreviewFeed, UpdatesAreBoundedAndTheEndWaitsForTheLastRow)
{
    // Rows of 40000 pixels: 120000 bytes each, so an update holds one row.
    Preview_Feed feed;
    feed.begin(40000, 3, 0, 3);
    feed_rows(feed, 40000, 0, 3);
    feed.finish(Run_State::STOPPED, "");
    const Watched seen = watch(feed, 3);
    int row_views = 0;
    for (const Feed_View& view : seen.views) {
        EXPECT_LE(view.pixels.size(), MAX_VIEW_PIXEL_BYTES);
        row_views += view.row_count > 0;
        // Compares addresses, so the end flag passes on the last view only.
        EXPECT_TRUE(!view.end || &view == &seen.views.back());
    }
    EXPECT_EQ(row_views, 3);
    EXPECT_EQ(seen.views.back().state, Run_State::STOPPED);
}

TEST(PreviewFeed, NothingNewWaitsAndAClosedFeedEndsTheStream)
{
    Preview_Feed feed;
    Viewer_Cursor cursor;
    Feed_View view;
    // With nothing to tell, take still returns true after the wait, and the view becomes a bare
    // colon line, which is a comment in an event stream and is ignored by clients.
    ASSERT_TRUE(feed.take(cursor, view, std::chrono::milliseconds(20)));
    EXPECT_FALSE(view.run);
    EXPECT_EQ(view_events(view), ":\n\n");
    feed.close();
    EXPECT_FALSE(feed.take(cursor, view, NO_WAIT));
}

TEST(PreviewFeed, FailedRunSendsItsMessagesAndNoPicture)
{
    Preview_Feed feed;
    feed.set_scene("bad.zorv");
    const std::string error = "Parsing...\nError in file bad.zorv line 3\n";
    feed.add_messages(error.data(), error.size());
    feed.finish(Run_State::FAILED, "");
    // begin was not called, so no lines are expected and a height of 0 is enough.
    const Watched seen = watch(feed, 0);
    ASSERT_FALSE(seen.views.empty());
    EXPECT_EQ(seen.views.back().messages, error);
    const std::string events = view_events(seen.views.back());
    EXPECT_NE(events.find("event: end\ndata: {\"state\":\"failed\""), std::string::npos) << events;
    std::vector<unsigned char> rgb;
    int width = 0, height = 0;
    EXPECT_FALSE(feed.finished_picture(rgb, width, height));
}

TEST(PreviewFeed, ViewerLimit)
{
    Preview_Feed feed;
    EXPECT_TRUE(feed.add_viewer(2));
    EXPECT_TRUE(feed.add_viewer(2));
    EXPECT_FALSE(feed.add_viewer(2));
    // The refused viewer must not have been counted: two are in, so one leaving makes room for one
    // more.
    feed.remove_viewer();
    EXPECT_TRUE(feed.add_viewer(2));
}

}  // namespace
}  // namespace zorvex
