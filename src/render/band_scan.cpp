/*
 * Replays the antialiasing decisions over rows that were traced beforehand. Band_Scan reads each
 * row into one of two slots and gives Decision_Scan a callback that looks a supersample up in its
 * slot, or traces it on the spot when the band did not supply it. Finished rows go to the sink one
 * row late, since scanning a row can still change the one above. Without antialiasing the centres
 * are passed straight on.
 */
#include "render/band_scan.h"

#include <chrono>
#include <utility>
#include <vector>

#include "base/statistics.h"

namespace zorvex {

namespace {

// A band row with its supersamples found by column.
struct Indexed_Band_Row {
    Band_Row row;
    std::vector<int> index;  // per entry: its place in row.supersamples, or -1

    void read(const Band_Row_Source& read_row, int y)
    {
        read_row(row, y);
        index.assign(row.centres.size(), -1);
        for (std::size_t i = 0; i < row.supersamples.size(); ++i) {
            // A negative column turns into a huge unsigned value here, so the range test below
            // drops it as well as one past the row's end.
            const auto x = static_cast<std::size_t>(row.supersamples[i].first);
            if (x < index.size()) index[x] = static_cast<int>(i);
        }
        add_statistics(Statistics, row.centre_counters);
    }
};

class Band_Scan {
   public:
    explicit Band_Scan(const Render_Area& area) : area_(area) {}

    Unforeseen_Supersamples run(const Band_Row_Source& read_row, const Row_Sink& rows)
    {
        if (area_.antialias)
            scan_rows(read_row, rows);
        else
            copy_rows(read_row, rows);
        return unforeseen_;
    }

   private:
    Indexed_Band_Row& slot_of(int y)
    {
        // Rows alternate between the slots: from first traced row -1, rows -1, 0 and 1 use slots
        // 0, 1 and 0. Reading row y overwrites row y - 2, which the scan no longer needs.
        return rows_[static_cast<std::size_t>(y - area_.first_traced_row) % 2];
    }

    // The supersample of entry x of row y (the scan's row or the one above it).
    Colour supersample_of(int y, int x)
    {
        const Indexed_Band_Row& band = slot_of(y);
        const auto i = static_cast<std::size_t>(x);
        if (i < band.index.size() && band.index[i] >= 0) {
            const Supersample& sample = band.row.supersamples[static_cast<std::size_t>(band.index[i])].second;
            // Counted here, when a decision uses the sample; a foreseen sample that no decision
            // asks for leaves Statistics alone.
            add_statistics(Statistics, sample.counters);
            return sample.colour;
        }
        const auto start = std::chrono::steady_clock::now();
        const Supersample traced = stoppable_supersample(x, y);
        unforeseen_.seconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++unforeseen_.count;
        add_statistics(Statistics, traced.counters);
        return traced.colour;
    }

    void scan_rows(const Band_Row_Source& read_row, const Row_Sink& rows)
    {
        Decision_Scan decisions(area_, [this](int y, int x) { return supersample_of(y, x); });
        Scan_Row upper;
        Scan_Row lower;
        for (int y = area_.first_traced_row; y < area_.last_row; ++y) {
            Indexed_Band_Row& band = slot_of(y);
            band.read(read_row, y);
            lower.line_number = y;
            lower.colours = band.row.centres;
            lower.flags.assign(area_.entries, 0);
            // upper is still empty at the first traced row; has_upper is false there, because this
            // area is made without a resume row.
            decisions.scan(upper, lower);
            // The row above can no longer change: it is final.
            if (area_.has_upper(y) && y - 1 >= area_.first_row && rows) rows(upper.colours.data(), y - 1);
            std::swap(upper, lower);
        }
        // The last row has no row below to wait for. With first_row equal to last_row only the row
        // above was scanned, and nothing is handed on.
        if (rows && area_.first_row < area_.last_row) rows(upper.colours.data(), area_.last_row - 1);
    }

    void copy_rows(const Band_Row_Source& read_row, const Row_Sink& rows)
    {
        for (int y = area_.first_traced_row; y < area_.last_row; ++y) {
            Indexed_Band_Row& band = slot_of(y);
            band.read(read_row, y);
            if (rows) rows(band.row.centres.data(), y);
        }
    }

    const Render_Area& area_;
    Indexed_Band_Row rows_[2];
    Unforeseen_Supersamples unforeseen_;
};

}  // namespace

Unforeseen_Supersamples scan_band_rows(const Render_Settings& settings, const Band_Row_Source& read_row,
                                       const Row_Sink& rows)
{
    const Render_Area area = make_render_area(settings, nullptr);
    if (area.first_traced_row >= area.last_row) return {};
    Band_Scan scan(area);
    return scan.run(read_row, rows);
}

}  // namespace zorvex
